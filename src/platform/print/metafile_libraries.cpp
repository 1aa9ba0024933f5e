// The libraries of the metafile converters (libwmf's light library, libemf2svg and the libraries it
// brings), loaded the first time a metafile picture is converted: most print runs draw none.
#include "platform/print/metafile_convert.h"
#include "platform/system/library_calls.h"

#include <emf2svg.h>
#include <libwmf/api.h>

#include <exception>

namespace {

// The number after .so is the library's ABI version, so the loader is asked for exactly that
// interface; a release with another number needs this name and the signatures below checked
// together.
constexpr const char *WmfLibrary = "libwmflite-0.2.so.7";
constexpr const char *EmfLibrary = "libemf2svg.so.1";

// Being local to this file, it can be caught by type only here; code elsewhere could catch it only
// as std::exception or with a catch-all.
struct ConverterMissing : std::exception {};

// Serves both libraries and drops the name it is given, so a failure carries no detail. It must
// throw: returning from a noreturn function is undefined behaviour.
[[noreturn]] void converterMissing(const char *) { throw ConverterMissing(); }

} // namespace

#define SOLTENA_WMF_CALL(result, name, parameters, arguments)                                                      \
    SOLTENA_LIBRARY_CALL(WmfLibrary, converterMissing, result, name, parameters, arguments)

SOLTENA_WMF_CALL(wmf_error_t, wmf_lite_create, (wmfAPI * *api, unsigned long flags, wmfAPI_Options *options),
                 (api, flags, options))
SOLTENA_WMF_CALL(wmf_error_t, wmf_lite_destroy, (wmfAPI * api), (api))
SOLTENA_WMF_CALL(wmf_error_t, wmf_mem_open, (wmfAPI * api, unsigned char *bytes, long size), (api, bytes, size))
SOLTENA_WMF_CALL(wmf_error_t, wmf_play, (wmfAPI * api, unsigned long flags, wmfD_Rect *box), (api, flags, box))
SOLTENA_WMF_CALL(wmf_error_t, wmf_scan, (wmfAPI * api, unsigned long flags, wmfD_Rect *box), (api, flags, box))
SOLTENA_WMF_CALL(void, wmf_status_function, (wmfAPI * api, void *context, wmfStatus status), (api, context, status))
SOLTENA_LIBRARY_CALL(EmfLibrary, converterMissing, int, emf2svg,
                     (char *contents, size_t length, char **out, size_t *out_length, generatorOptions *options),
                     (contents, length, out, out_length, options))

bool platform::metafile_convert::loadConverter(bool wmf)
{
    // Only ConverterMissing becomes false; any other exception passes on to the caller.
    try {
        loadLibrary(wmf ? WmfLibrary : EmfLibrary);
        return true;
    } catch (const ConverterMissing &) {
        return false;
    }
}
