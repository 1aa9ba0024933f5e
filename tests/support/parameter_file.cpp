/*
 * Reads the settings of the shipped parameter file and completes a test's own lines with those
 * whose keys they lack, comparing keys as parameterKeyOf splits them.
 */
#include "support/parameter_file.h"

#include <QSet>

#include "platform/files/textfile.h"

namespace testing_support {

QString shippedParameterFile() { return QStringLiteral(SOLTENA_SHIPPED_PARAMETERS); }

QString parameterKeyOf(const QString &line)
{
    QString text = line.trimmed();
    qsizetype lead = 0;
    // Leading # signs are skipped too, so "# abc= 1" still yields the key abc; only a semicolon
    // marks a comment.
    while (lead < text.size() && (text[lead] == u'\t' || text[lead] == u'#' || text[lead] == u' '))
        ++lead;
    text.remove(0, lead);
    if (text.startsWith(u';'))
        return {};
    return text.section(u'=', 0, 0).trimmed();
}

QStringList shippedParameterSettings()
{
    QStringList settings;
    for (const QString &line : platform::readAllLines(shippedParameterFile()))
        if (!parameterKeyOf(line).isEmpty())
            settings << line;
    return settings;
}

QStringList wholeParameterFile(const QStringList &lines)
{
    QSet<QString> set;
    for (const QString &line : lines)
        set.insert(parameterKeyOf(line));
    QStringList whole = lines;
    for (const QString &line : shippedParameterSettings()) {
        // The set is not added to here, so a key that stands twice in the shipped file is added
        // twice.
        const QString key = parameterKeyOf(line);
        if (key != QStringLiteral("fixParameterVersion") && !set.contains(key))
            whole << line;
    }
    return whole;
}

} // namespace testing_support
