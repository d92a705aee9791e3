#!/bin/bash
cd /tmp/qa/w
/work/main/build-qa/dressup --data-dir /tmp/qa/w/d2 > game2.log 2>&1 &
G=$!
sleep 4
WID=$(xdotool search --pid $G | tail -1)
xdotool windowsize $WID 1000 1000; sleep 1.5
xdotool windowsize $WID 720 1280; sleep 1.5; import -window root r1.png; xdotool getwindowgeometry $WID
xdotool windowsize $WID 600 1200; sleep 1.5; import -window root r2.png; xdotool getwindowgeometry $WID
xdotool key F11; sleep 1.5; import -window root r3.png; xdotool getwindowgeometry $WID
xdotool key F11; sleep 1.5; import -window root r4.png; xdotool getwindowgeometry $WID
kill -TERM $G; sleep 2; kill -0 $G 2>/dev/null && echo still || { wait $G; echo exit=$?; }
