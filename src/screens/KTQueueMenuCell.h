#pragma once

#include "KTProgressTimerView.h"
#include "presentation/KTImageView.h"
#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QPointer>

#include <memory>

class KTNotificationObserver;
class KTQueueObject;
struct KTNotification;

// A row of the download queue: the recipe's still and name, and the dial of its download. It
// observes the progress of the one download it shows; a rebinding or its end drops whatever
// progress of an earlier download is still on its way.
class KTQueueMenuCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(KTImageView *thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(KTProgressTimerView *progressTimer READ progressTimer WRITE setProgressTimer NOTIFY progressTimerChanged)

public:
    static constexpr int kThumbnailSide = 64;

    explicit KTQueueMenuCell(QQuickItem *parent = nullptr);
    ~KTQueueMenuCell() override;

    const std::shared_ptr<KTQueueObject> &queueObject() const { return item; }
    // A download already shown only has its state read again.
    void setQueueObject(const std::shared_ptr<KTQueueObject> &queueObject);

    QString title() const { return name; }
    KTImageView *thumbnail() const { return picture; }
    void setThumbnail(KTImageView *thumbnail);
    KTProgressTimerView *progressTimer() const { return dial; }
    void setProgressTimer(KTProgressTimerView *progressTimer);

    // Makes the row's download the one in progress.
    Q_INVOKABLE void onResumePress();

signals:
    void titleChanged();
    void thumbnailChanged();
    void progressTimerChanged();

private:
    void _onProgress(const KTNotification &notification);
    void showThumbnail();
    void setTitle(const QString &title);

    std::shared_ptr<KTQueueObject> item;
    QString name;
    QPointer<KTImageView> picture;
    QPointer<KTProgressTimerView> dial;
    KTNotificationObserver *progressObserver;
};
