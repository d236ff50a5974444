/*
 * Sits between a QML text field and its input events as an event filter. Style values are kept in
 * members and written to the field's properties only once applyStyle has run from the event loop;
 * from then on the setters write through at once. For any format but Plain, key presses and
 * input-method commits are turned into a replacement string and a range of the current text, and
 * shouldChangeCharacters passes these to the format's operation, which sets the new text itself.
 */
#include "KTTextField.h"

#include "KTFonts.h"
#include "utilities/KTGeneralUtilities.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QQmlEngine>

namespace {
constexpr qreal kFontSize = 18;

// Looks at the first character only. Keys such as Return, Tab and Escape carry control characters
// as their text, so they do not count as typing and go on to the field.
bool isTyping(const QString &text)
{
    return !text.isEmpty() && !text.at(0).isNull() && text.at(0).category() != QChar::Other_Control;
}
}

// The field is also the parent, so this object is deleted with it. The item may be null when the
// attachee is not a QQuickItem; then no filter is installed.
KTTextField::KTTextField(QQuickItem *field)
    : QObject(field)
    , item(field)
{
    _setup();
    if (item)
        item->installEventFilter(this);
}

KTTextField *KTTextField::qmlAttachedProperties(QObject *object)
{
    return new KTTextField(qobject_cast<QQuickItem *>(object));
}

// Passing true creates the attached object when the field has none yet.
KTTextField *KTTextField::of(QQuickItem *field)
{
    return qobject_cast<KTTextField *>(qmlAttachedPropertiesObject<KTTextField>(field, true));
}

void KTTextField::_setup()
{
    insets = QMarginsF(15, 0, 15, 0);
    border = KTGeneralUtilities::fieldBorderColor();
    textColor = KTGeneralUtilities::fieldTextColor();
    // Attached while the field is still being built: its style's bindings come after.
    QMetaObject::invokeMethod(this, &KTTextField::applyStyle, Qt::QueuedConnection);
}

void KTTextField::applyStyle()
{
    if (!item)
        return;
    // Must come before the setters below, which only store their values while this is false.
    styled = true;
    item->setProperty("font", KTFonts::named(KTFonts::light, kFontSize));
    // The selection takes the accent, as focus and links do.
    item->setProperty("selectionColor", KTGeneralUtilities::blueColor());
    if (auto *back = background())
        back->setProperty("color", QColor(Qt::white));
    // Hands the stored values back through the setters, so anything set before the style was
    // applied takes effect now.
    setEdgeInsets(insets);
    setBorderColor(border);
    setDefaultTextColor(textColor);
}

void KTTextField::setFormat(Format format)
{
    if (kind == format)
        return;
    kind = format;
    emit formatChanged();
}

void KTTextField::setEdgeInsets(const QMarginsF &margins)
{
    insets = margins;
    if (!styled || !item)
        return;
    item->setProperty("topPadding", margins.top());
    item->setProperty("leftPadding", margins.left());
    item->setProperty("bottomPadding", margins.bottom());
    item->setProperty("rightPadding", margins.right());
}

QObject *KTTextField::background() const
{
    return item ? item->property("background").value<QObject *>() : nullptr;
}

QColor KTTextField::borderColor() const
{
    return border;
}

// The colour is stored and the signal sent even when there is nothing to draw on yet. The frame is
// the background's own border object, as a QML Rectangle has; a background without one is left as
// it is.
void KTTextField::setBorderColor(const QColor &color)
{
    border = color;
    auto *back = styled ? background() : nullptr;
    auto *frame = back ? back->property("border").value<QObject *>() : nullptr;
    if (frame) {
        back->setProperty("radius", 0);
        back->setProperty("clip", true);
        frame->setProperty("width", 1.0);
        frame->setProperty("color", color);
    }
    emit borderColorChanged();
}

QColor KTTextField::defaultTextColor() const
{
    return textColor;
}

void KTTextField::setDefaultTextColor(const QColor &color)
{
    textColor = color;
    if (styled && item) {
        item->setProperty("color", color);
        item->setProperty("placeholderTextColor", color);
    }
    emit defaultTextColorChanged();
}

// With the starting insets of 15 left and right, bounds 200 wide at x 0 give a text area 170 wide
// at x 15.
QRectF KTTextField::textRectForBounds(const QRectF &bounds) const
{
    return QRectF(bounds.x() + insets.left(), bounds.y() + insets.top(), bounds.width() - (insets.left() + insets.right()),
                  bounds.height() - (insets.top() + insets.bottom()));
}

QRectF KTTextField::editingRectForBounds(const QRectF &bounds) const
{
    return textRectForBounds(bounds);
}

QString KTTextField::text() const
{
    return item ? item->property("text").toString() : QString();
}

void KTTextField::setText(const QString &text)
{
    if (item)
        item->setProperty("text", text);
}

// True comes back only for Plain; the formatting operations return false whether they changed the
// text or refused the edit.
bool KTTextField::shouldChangeCharacters(const QString &string, KTTextRange range)
{
    switch (kind) {
    case Plain: return true;
    case PostalCode: return KTTextFieldExtras::shouldFormatPostalCode(*this, string, range);
    case CcNumber: return KTTextFieldExtras::shouldFormatCcNumber(*this, string, range);
    case CcCvc: return KTTextFieldExtras::shouldFormatCcCvc(*this, string, range);
    case State: return KTTextFieldExtras::shouldFormatState(*this, string, range);
    case Phone: return KTTextFieldExtras::shouldFormatPhone(*this, string, range);
    case CcExpiration: return KTTextFieldExtras::shouldFormatCcExpiration(*this, string, range);
    }
    return true;
}

// Reads the item without a null check, so it may only be called while the field exists, as in the
// event filter. Without a selection the range is empty and marks the caret.
KTTextRange KTTextField::selection() const
{
    const qsizetype start = item->property("selectionStart").toInt();
    const qsizetype end = item->property("selectionEnd").toInt();
    if (end > start)
        return {start, end - start};
    return {item->property("cursorPosition").toInt(), 0};
}

// Returns true when the key is used up and must not reach the field. Deleting and cutting leave
// the string empty, so they become a replacement by nothing.
bool KTTextField::handleKey(QKeyEvent *event)
{
    KTTextRange range = selection();
    QString string;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (range.length == 0) {
            // Nothing selected: the character before the caret, or the one after it.
            const bool backwards = event->key() == Qt::Key_Backspace;
            const qsizetype location = backwards ? range.location - 1 : range.location;
            // Backspace at the start or Delete at the end has nothing to remove, but the key is
            // still used up.
            if (location < 0 || location >= text().size())
                return true;
            range = {location, 1};
        }
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // The field's own history holds raw edits, never the formatted texts.
        return true;
    } else if (event->matches(QKeySequence::Cut)) {
        if (range.length == 0)
            return true;
        // Copied before the edit below removes the selection from the text.
        QGuiApplication::clipboard()->setText(text().mid(range.location, range.length));
    } else if (event->matches(QKeySequence::Paste)) {
        string = QGuiApplication::clipboard()->text();
    } else if (isTyping(event->text()) && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Control and Meta combinations are kept out of typing, so shortcuts not handled above
        // still reach the field.
        string = event->text();
    } else {
        // Caret movement, selecting and copying change no text, so the field handles them itself.
        return false;
    }
    return !shouldChangeCharacters(string, range);
}

bool KTTextField::eventFilter(QObject *watched, QEvent *event)
{
    // A Plain field keeps its own editing in full, undo history included.
    if (watched != item || kind == Plain)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        // Composition in progress stays out of the field; only committed text is an edit.
        if (!input->commitString().isEmpty())
            shouldChangeCharacters(input->commitString(), selection());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
