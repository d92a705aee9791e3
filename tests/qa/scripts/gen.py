import sys
k=int(sys.argv[1])
E="Canvas/Panel/ScrollViewElementi/Elementi/Button"
L=["wait 1.8"]
if k>=9: L+=["drag 600 1200 60 1200 0.3","wait 1.5"]
L+=[f"tap-object Canvas/Panel/Scroll View/CategoryHolder/Button{k}","wait 0.5",f"screenshot /tmp/qa/p/k{k:02d}-panel.png"]
for e in range(12):
    if e==8: L+=["drag 600 1070 60 1070 0.3","wait 1.5"]
    L+=[f"tap-object {E}{e}","wait 0.25",f"screenshot /tmp/qa/p/k{k:02d}-e{e:02d}.png"]
L+=[f"tap-object {E}11","wait 0.25",f"screenshot /tmp/qa/p/k{k:02d}-off.png"]
L+=[f"tap-object Canvas/Panel/Scroll View/CategoryHolder/Button{k}","wait 0.5",f"screenshot /tmp/qa/p/k{k:02d}-closed.png"]
print("\n".join(L))
