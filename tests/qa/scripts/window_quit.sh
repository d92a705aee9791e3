#!/bin/bash
cd /tmp/qa/w
/work/main/build-qa/dressup --data-dir /tmp/qa/w/d6 > game6.log 2>&1 &
G=$!
sleep 4
WID=$(xdotool search --pid $G | tail -1)
xdotool key BackSpace; sleep 0.8; import -window $WID bs1.png
# click Yes on quit dialog: find from the headless layout (720x1280): Yes at about (250, 735)
xdotool mousemove --window $WID 250 735 click 1; sleep 3
if kill -0 $G 2>/dev/null; then echo "still running after Yes"; kill -TERM $G; fi; wait $G; echo exit=$?
