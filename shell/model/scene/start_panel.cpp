/*
 * Splits the floor's width between the start panel and its button, and applies the result.
 */
#include "shell/model/scene/start_panel.h"

#include "engine/shapes.h"

StartPanelLayout StartPanelLayoutFor(float floorWidth)
{
    // With a floor of 14 the button is 2 wide at -7 from the panel's centre, the panel 12 wide at
    // 1: they span -7 to -5 and -5 to 7.
    const float button = floorWidth / 7.f;
    return { button / 2.f, floorWidth - button, -floorWidth / 2.f, button };
}

void LayStartPanelOut(engine::TGLCube* panel, engine::TGLCube* button, float floorWidth)
{
    const StartPanelLayout layout = StartPanelLayoutFor(floorWidth);
    if (panel) {
        panel->SetPosition(layout.panelX, panel->Position().y(), panel->Position().z());
        panel->SetWidth(layout.panelWidth);
    }
    if (button) {
        button->SetWidth(layout.buttonWidth);
        button->SetPosition(layout.buttonX, button->Position().y(), button->Position().z());
    }
}
