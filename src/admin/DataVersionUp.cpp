// Stand-in until the conversion of older databases is in place: no data version has a
// converter yet, so a version-up of the data stops with the warning for an unknown version.
#include "admin/DataVersionUp.h"

#include "common/LSubMsg.h"
#include "platform/runtime.h"

namespace soltena {

int16_t DataVersionUp_Func()
{
    NoticeBox(QStringLiteral("（警告）旧データバージョンに対応するモジュールが存在しません。処理を中断します。"));
    return platform::False;
}

} // namespace soltena
