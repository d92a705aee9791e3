import sys
W,H=map(int,sys.argv[1].split('x')); out=sys.argv[2]; n=int(sys.argv[3])
def p(x,y): return f"{int(x*W/720)} {int(y*H/1280)}"
L=["wait 2.3","expect-scene ScenaMain","wait 1.5"]
for i in range(n): L+= [f"drag {p(560,700)} {p(160,700)} 0.15","wait 1.2"]
L+=[f"expect-log Strip at page {n}" if n else "wait 0", "wait 3", f"screenshot {out}/home{n}.png", f"tap {p(360,700)}","wait 0.5",f"screenshot {out}/load{n}.png","wait 2.5","expect-scene ScenaPlay","frames 2",f"screenshot {out}/play{n}a.png","wait 2",f"screenshot {out}/play{n}b.png"]
print("\n".join(L))
