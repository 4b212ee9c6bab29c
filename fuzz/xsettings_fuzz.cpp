// The session's XSETTINGS property, which any client of the display can set: read in both byte
// orders (the first byte chooses), never past its end; what it read is consistent with the error
// (no error: as many settings as the header counts, less names given twice).
#include "platform/session_motion.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::XSettingsParse parsed = platform::ParseXSettings(bytes);
    if (parsed.error.isEmpty() && size >= 12) {
        const bool big = data[0] == 1;
        quint32 count = 0;
        for (int i = 0; i < 4; ++i)
            count = (count << 8) | data[8 + (big ? i : 3 - i)];
        if (parsed.settings.size() > count) {
            std::fprintf(stderr, "==== more settings (%zu) than the header counts (%u)\n", parsed.settings.size(),
                         count);
            std::abort();
        }
    }
    (void)platform::GtkEnableAnimations(bytes);
    return 0;
}
