// The web part linked in (static GUI library: tests, the help viewer).
#include "webparts.h"

namespace kyt {

WebParts* load_web_parts() {
    return kyt_create_web_parts();
}

} // namespace kyt
