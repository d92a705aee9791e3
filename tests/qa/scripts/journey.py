import sys
W,H=map(int,sys.argv[1].split('x')); out=sys.argv[2]
def p(x,y): return f"{int(x*W/720)} {int(y*H/1280)}"
L=[]
a=L.append
a("expect-scene Splash"); a("wait 0.3"); a(f"screenshot {out}/00-splash.png")
a("wait 2.0"); a("expect-scene ScenaMain"); a("wait 1.5"); a(f"screenshot {out}/01-home.png")
# quick swipes left through all
for i in range(1,5):
    a(f"drag {p(560,700)} {p(160,700)} 0.15"); a("wait 1.2"); a(f"screenshot {out}/02-left{i}.png")
# slow drags back
for i in range(1,5):
    a(f"drag {p(160,700)} {p(560,700)} 1.5"); a("wait 1.2"); a(f"screenshot {out}/03-right{i}.png")
# midway drag
a(f"press {p(500,700)}"); a("wait 0.1")
for k in range(1,11): a(f"move {int((500-30*k)*W/720)} {int(700*H/1280)}"); a("wait 0.05")
a(f"screenshot {out}/04-midway.png"); a(f"release {p(200,700)}"); a("wait 1.2"); a(f"screenshot {out}/05-aftermid.png")
print("\n".join(L))
