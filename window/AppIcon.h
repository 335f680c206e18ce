#pragma once
// The application's icon, painted at every size the desktop asks for.
#include <QIcon>

namespace Project1 {

QIcon applicationIcon();

}  // namespace Project1
