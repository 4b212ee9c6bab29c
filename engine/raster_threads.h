// How many threads Mesa's software rasteriser (llvmpipe) draws with. By default it starts one per
// core and wakes every one of them for each frame, however few pixels the frame has: at rest, on
// 15 cores, the turning cube's 40-pixel frames cost 7 % of a core, three quarters of it in waking
// threads with nothing to do. The shell's full frames are bound by the vertex work on the drawing
// thread (1,000 icons at 1280x1024: 11.2 ms with 15 threads, 12.4 ms with 4, 15.9 ms with 2), so
// a few threads draw them as fast. Other drivers do not read the variable.
#pragma once

namespace engine {

// The threads asked for, unless the user chose a number.
inline constexpr int SoftwareRasterThreads = 4;

// Call before the first OpenGL connection (before the application object): sets LP_NUM_THREADS to
// maxThreads when the user has not set it and the machine has more cores than that. True when it
// set the variable.
bool LimitSoftwareRasterThreads(int cores, int maxThreads = SoftwareRasterThreads);
// Call once the first context has drawn (the rasteriser has read the variable by then): takes the
// variable set above out of the environment again, so programs started later get the user's own.
void ReleaseSoftwareRasterLimit();

} // namespace engine
