// The print service's client library, loaded the first time a queue is asked for: a program that
// prints only on the PDF printer never loads it or the encryption and discovery libraries it brings.
#include "platform/system/library_calls.h"
#include "platform/system/runtime.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>

#include <QString>

namespace {

// Turns a missing piece of the library into a PlatformError, so it reaches callers as an exception
// and not as a CUPS status or a null result. Code that calls the functions below while holding a
// CUPS list or another resource must therefore expect to be unwound. As it is declared noreturn,
// every path through it has to throw.
[[noreturn]] void clientMissing(const char *what)
{
    // The text handed in replaces %1, so a `what` of cupsGetDests2 puts that function's name into
    // the message the user sees. QLatin1String reads the bytes as Latin-1, which suits plain ASCII
    // names; Japanese text passed this way would come out garbled.
    throw platform::PlatformError(platform::errPrinterError,
                                  QStringLiteral("プリンタ エラーです。印刷サービスのライブラリの %1 がありません。")
                                      .arg(QLatin1String(what)));
}

} // namespace

// Fixes the library and the failure handler, so that an entry below gives just the result type,
// the name, the typed parameters in parentheses and the same parameters again as bare arguments.
// The last two lists must agree in order: two neighbours of the same type, such as `name` and
// `value` of cupsAddOption, could be swapped without a compile error.
#define SOLTENA_PRINT_CALL(result, name, parameters, arguments)                                                    \
    SOLTENA_LIBRARY_CALL("libcups.so.2", clientMissing, result, name, parameters, arguments)

// The entries keep CUPS's own ownership rules. An option list grows through `options`, and the
// returned count has to be passed to the next call: starting from 0, adding two different names
// gives 1 and then 2. Lists of options, destinations and jobs go back to their matching free
// function with that count, and a cupsCopyDestInfo result goes to cupsFreeDestInfo. Attributes
// found through a `dinfo` belong to it, so they must not be used after it is freed.
SOLTENA_PRINT_CALL(int, cupsAddOption, (const char *name, const char *value, int num_options, cups_option_t **options),
                   (name, value, num_options, options))
SOLTENA_PRINT_CALL(ipp_status_t, cupsCancelJob2, (http_t * http, const char *name, int job_id, int purge),
                   (http, name, job_id, purge))
SOLTENA_PRINT_CALL(cups_dinfo_t *, cupsCopyDestInfo, (http_t * http, cups_dest_t *dest), (http, dest))
SOLTENA_PRINT_CALL(ipp_attribute_t *, cupsFindDestDefault,
                   (http_t * http, cups_dest_t *dest, cups_dinfo_t *dinfo, const char *option),
                   (http, dest, dinfo, option))
SOLTENA_PRINT_CALL(ipp_attribute_t *, cupsFindDestSupported,
                   (http_t * http, cups_dest_t *dest, cups_dinfo_t *dinfo, const char *option),
                   (http, dest, dinfo, option))
SOLTENA_PRINT_CALL(void, cupsFreeDestInfo, (cups_dinfo_t * dinfo), (dinfo))
SOLTENA_PRINT_CALL(void, cupsFreeDests, (int num_dests, cups_dest_t *dests), (num_dests, dests))
SOLTENA_PRINT_CALL(void, cupsFreeJobs, (int num_jobs, cups_job_t *jobs), (num_jobs, jobs))
SOLTENA_PRINT_CALL(void, cupsFreeOptions, (int num_options, cups_option_t *options), (num_options, options))
SOLTENA_PRINT_CALL(int, cupsGetDestMediaByIndex,
                   (http_t * http, cups_dest_t *dest, cups_dinfo_t *dinfo, int n, unsigned flags, cups_size_t *size),
                   (http, dest, dinfo, n, flags, size))
SOLTENA_PRINT_CALL(int, cupsGetDestMediaByName,
                   (http_t * http, cups_dest_t *dest, cups_dinfo_t *dinfo, const char *media, unsigned flags,
                    cups_size_t *size),
                   (http, dest, dinfo, media, flags, size))
SOLTENA_PRINT_CALL(int, cupsGetDestMediaCount, (http_t * http, cups_dest_t *dest, cups_dinfo_t *dinfo, unsigned flags),
                   (http, dest, dinfo, flags))
SOLTENA_PRINT_CALL(int, cupsGetDests2, (http_t * http, cups_dest_t **dests), (http, dests))
SOLTENA_PRINT_CALL(int, cupsGetJobs2, (http_t * http, cups_job_t **jobs, const char *name, int myjobs, int whichjobs),
                   (http, jobs, name, myjobs, whichjobs))
SOLTENA_PRINT_CALL(cups_dest_t *, cupsGetNamedDest, (http_t * http, const char *name, const char *instance),
                   (http, name, instance))
SOLTENA_PRINT_CALL(const char *, cupsGetOption, (const char *name, int num_options, cups_option_t *options),
                   (name, num_options, options))
// Deprecated, and still the only way to a queue's printer description (its default paper source).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
SOLTENA_PRINT_CALL(http_status_t, cupsGetPPD3,
                   (http_t * http, const char *name, time_t *modtime, char *buffer, size_t bufsize),
                   (http, name, modtime, buffer, bufsize))
#pragma GCC diagnostic pop
SOLTENA_PRINT_CALL(ipp_status_t, cupsLastError, (void), ())
SOLTENA_PRINT_CALL(int, cupsPrintFile2,
                   (http_t * http, const char *name, const char *filename, const char *title, int num_options,
                    cups_option_t *options),
                   (http, name, filename, title, num_options, options))
SOLTENA_PRINT_CALL(ipp_attribute_t *, ippFindAttribute, (ipp_t * ipp, const char *name, ipp_tag_t value_tag),
                   (ipp, name, value_tag))
SOLTENA_PRINT_CALL(ipp_t *, ippGetCollection, (ipp_attribute_t * attr, int element), (attr, element))
SOLTENA_PRINT_CALL(int, ippGetCount, (ipp_attribute_t * attr), (attr))
SOLTENA_PRINT_CALL(int, ippGetInteger, (ipp_attribute_t * attr, int element), (attr, element))
SOLTENA_PRINT_CALL(const char *, ippGetString, (ipp_attribute_t * attr, int element, const char **language),
                   (attr, element, language))
SOLTENA_PRINT_CALL(ipp_tag_t, ippGetValueTag, (ipp_attribute_t * attr), (attr))
SOLTENA_PRINT_CALL(pwg_media_t *, pwgMediaForPWG, (const char *pwg), (pwg))
SOLTENA_PRINT_CALL(pwg_media_t *, pwgMediaForSize, (int width, int length), (width, length))
