#pragma once
// The 3D view as assistive technology sees it: one object named "Desktop" whose description says
// what the highlight is on (the title and kind of the icon, the task cube's program), announced
// whenever the highlighted object changes.
class DesktopScene;
class QWidget;
struct PointerResult;

// Names a view of the desk for assistive technology; its description starts empty.
void NameDeskView(QWidget* view);

// Tells assistive technology about the object the highlight is on after a pointer (or keyboard)
// step: the scene's HoverObject, or none when the step cleared the title strip. When that differs
// from the object last told for this view, the description becomes its words (DescribeForSpeech)
// with a DescriptionChanged event, also when two objects read alike. The same object: nothing.
void AnnounceDeskHighlight(QWidget* view, const DesktopScene& scene, const PointerResult& step);
