// What a front panel does when the mouse is released in it: the display window below it in the main
// window's stacking order fetches a new screen image, so the press shows at once.
#pragma once

class FrameWindow;

// Runs Refresh Image on the route of the first display window below panel (its active view, its
// document, its frame). Nothing when there is none, or when it has no active view. TRUE when it ran.
bool RefreshDisplayBelow(FrameWindow* panel);
