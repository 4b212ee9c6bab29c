#pragma once
// The start panel's layout across the floor: the "Start" button takes the floor's left seventh,
// the panel the other six, so that both together span the floor's width from end to end.
namespace engine {
class TGLCube;
} // namespace engine

struct StartPanelLayout {
    float panelX;     // the panel's centre, from the floor's centre line
    float panelWidth; // the panel without the button
    float buttonX;    // the button's centre, from the panel's centre (it is the panel's child)
    float buttonWidth;
};

// The layout for a floor (and panel width W) of floorWidth.
StartPanelLayout StartPanelLayoutFor(float floorWidth);
// Gives the panel and its button (either may be null) the widths and x of StartPanelLayoutFor;
// their y and z stay.
void LayStartPanelOut(engine::TGLCube* panel, engine::TGLCube* button, float floorWidth);
