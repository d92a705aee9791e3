#!/bin/bash
cd /tmp/qa/w
/work/main/build-qa/dressup --data-dir /tmp/qa/w/d4 > game4.log 2>&1 &
G=$!
sleep 4
WID=$(xdotool search --pid $G | tail -1)
M="xdotool mousemove --window $WID"
$M 560 700 mousedown 1; for x in 500 420 340 260 180; do $M $x 700; sleep 0.03; done; xdotool mouseup 1; sleep 1.5
import -window $WID y1.png
$M 360 700 click 1; sleep 4.5; import -window $WID y2.png
# category click in play (first category at bottom-left)
$M 50 1200 click 1; sleep 0.6; $M 60 1070 click 1; sleep 0.6; import -window $WID y3.png
# right button held: second finger
$M 360 600 mousedown 3; sleep 0.3; $M 300 500; sleep 0.3; xdotool mouseup 3; sleep 0.5; import -window $WID y4.png
xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 3.5; import -window $WID y5.png
xdotool key F11; sleep 1.5; import -window root y6.png; xdotool getwindowgeometry $WID
kill -TERM $G; wait $G; echo exit=$?
