#pragma once
// The number of frames the views have shown, kept in a file for benchmarks that watch the shell
// from outside (bench/shell/at_rest.sh): the file named by $HV3D_FRAME_TALLY holds the count as
// decimal text, written again after each frame. Without the variable nothing is counted.
#include <initializer_list>

namespace engine {
class TGLSceneViewer;
}

// Counts the frames of every view given (null ones are passed over) into $HV3D_FRAME_TALLY, the
// count 0 written at the first call; views told later add to the same count. The views must
// outlive the run's event loop or be deleted before it ends.
void TallyFramesWhenAsked(std::initializer_list<engine::TGLSceneViewer*> views);
