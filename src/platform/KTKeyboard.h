#pragma once

#include <QRectF>
#include <QString>

// The on-screen keyboard's frame in window coordinates. The screens feed it from the input
// method; tests set it directly. Each change posts "UIKeyboardWillShowNotification" (a
// non-empty frame) or "UIKeyboardWillHideNotification" with the frame under
// "UIKeyboardFrameEndUserInfoKey".
namespace KTKeyboard {
inline const QString willShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString willHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
inline const QString frameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");

QRectF frame();
void setFrame(const QRectF &frame);
}
