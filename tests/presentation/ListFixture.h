/*
 * Puts a list scene on screen and answers for its data, so that a test can drive the list with
 * mouse events and read back what it asked and told. ListScene loads the scene, finds the table in
 * it, attaches its SampleRows as data source and delegate, and draws a first frame. Drags and
 * clicks then go into the window, and the table's callbacks end up in the lists and counters of
 * `rows`. A test that wants to steer where a drag comes to rest sets one of the optional targets
 * there before it drags.
 */
#pragma once

#include "presentation/KTStoryboard.h"
#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include "SceneCapture.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <optional>
#include <ostream>

// GoogleTest finds this overload by argument type and uses it in failure messages, so row 2 of
// section 1 prints as (1, 2) instead of raw bytes.
inline void PrintTo(const KTIndexPath &path, std::ostream *out)
{
    *out << "(" << path.section << ", " << path.row << ")";
}

// The screen side of a list under test: rows of titles by section, and a record of everything
// the list asked and told.
class SampleRows : public KTTableViewDataSource, public KTTableViewDelegate
{
public:
    struct Fill {
        // Becomes null when the cell is destroyed, so a recorded fill can outlive its cell.
        QPointer<KTTableViewCell> cell;
        KTIndexPath indexPath;
    };

    int numberOfSectionsInTableView(KTTableView *) override { return int(sections.size()); }
    // `value` gives an empty list for a section out of range, which makes the answer 0 rows; the
    // title lookups below index directly and need a valid path.
    int numberOfRowsInSection(KTTableView *, int section) override { return int(sections.value(section).size()); }
    void cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath) override
    {
        cell->setProperty("title", sections[indexPath.section][indexPath.row]);
        fills.append({cell, indexPath});
    }
    QString titleForHeaderInSection(KTTableView *, int section) override { return QStringLiteral("Section %1").arg(section); }
    QString titleForFooterInSection(KTTableView *, int section) override { return QStringLiteral("End of %1").arg(section); }
    qreal heightForHeaderInSection(KTTableView *, int) override { return labelHeight; }
    qreal heightForFooterInSection(KTTableView *, int) override { return labelHeight; }
    // The first row of a section refuses editing, so a test has both kinds of row at hand.
    bool canEditRowAtIndexPath(KTTableView *, const KTIndexPath &indexPath) override { return indexPath.row != 0; }
    void commitEditingStyle(KTTableView *table, KTTableViewCellEditingStyle style, const KTIndexPath &indexPath) override
    {
        if (style != KTTableViewCellEditingStyle::Delete)
            return;
        deleted.append(indexPath);
        // The titles shrink before the table is told, so whatever it asks during the deletion is
        // answered with the rows that remain.
        sections[indexPath.section].removeAt(indexPath.row);
        table->deleteRowsAtIndexPaths({indexPath});
    }
    void didSelectRowAtIndexPath(KTTableView *, const KTIndexPath &indexPath) override { selected.append(indexPath); }
    void scrollViewWillBeginDragging(KTTableView *) override { ++dragsBegun; }
    void scrollViewWillEndDragging(KTTableView *table, QPointF velocity, QPointF *target) override
    {
        velocities.append(velocity);
        // Recorded before either override below, so this is the list's own proposal and not the
        // test's replacement.
        proposedTargets.append(*target);
        if (replacementTarget)
            *target = *replacementTarget;
        // Comes second and so wins over `replacementTarget` when both are set.
        if (stopAndScrollTo) {
            // As the main screen does when a flick stays on its card: stop, then slide there.
            *target = table->contentOffset();
            table->animateContentOffset(*stopAndScrollTo, 0.25, QEasingCurve::Linear);
        }
    }
    void scrollViewDidEndDecelerating(KTTableView *) override { ++decelerationsEnded; }
    void scrollViewDidEndScrollingAnimation(KTTableView *) override { ++scrollingAnimationsEnded; }

    // Numbers from 0: titles("A", 3) gives A0, A1, A2, and a count of 0 gives an empty list.
    static QStringList titles(const QString &prefix, int count)
    {
        QStringList list;
        for (int row = 0; row < count; ++row)
            list.append(prefix + QString::number(row));
        return list;
    }

    QList<QStringList> sections;
    QList<Fill> fills;
    QList<KTIndexPath> selected;
    QList<KTIndexPath> deleted;
    QList<QPointF> velocities;
    QList<QPointF> proposedTargets;
    std::optional<QPointF> replacementTarget;
    std::optional<QPointF> stopAndScrollTo;
    qreal labelHeight = 24; // of section headers and footers
    int dragsBegun = 0;
    int decelerationsEnded = 0;
    int scrollingAnimationsEnded = 0;
};

// A list scene on screen at the phone size, answered by SampleRows.
class ListScene
{
public:
    // `scene` is a scene address (KTStoryboard::sceneUrl or kitSceneUrl).
    explicit ListScene(const QString &scene, QList<QStringList> sections, qreal labelHeight = 24)
        : capture(QUrl(scene), SceneCapture::phoneSize)
    {
        // The titles are in place before the table is attached, so its first questions already get
        // the test's data.
        rows.sections = std::move(sections);
        rows.labelHeight = labelHeight;
        if (!capture.root())
            return;
        // Scenes name their table in one of two ways; with neither present `table` stays null and
        // isReady() answers false.
        table = capture.root()->findChild<KTTableView *>(QStringLiteral("table"));
        if (!table)
            table = capture.root()->findChild<KTTableView *>(QStringLiteral("galleryTable"));
        if (!table)
            return;
        table->setDelegate(&rows);
        table->setDataSource(&rows);
        render();
    }

    ~ListScene()
    {
        // Members are destroyed in reverse order, `rows` before `capture`, so the table is
        // detached here while both still exist.
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }

    // The other methods use `table` unchecked, so a test asks this first.
    bool isReady() const { return table && table->view(); }
    QQuickItem *list() const { return table->view(); }
    // Lays out and draws a frame, as the window would before showing anything.
    QImage render() { return capture.window()->grabWindow(); }

    static QString title(const KTTableViewCell *cell) { return cell->property("title").toString(); }
    QString expectedTitle(const KTIndexPath &indexPath) const { return rows.sections[indexPath.section][indexPath.row]; }

    // In window coordinates, ready for click() and drag(). Without a cell for the path it is (0,
    // 0), which a click would take as the window's top left corner.
    QPointF centreOf(const KTIndexPath &indexPath) const
    {
        const KTTableViewCell *cell = table->cellForRowAtIndexPath(indexPath);
        return cell ? cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)) : QPointF();
    }

    // A press, a move in steps to `to`, and a release, as a finger would.
    void drag(QPointF from, QPointF to, int steps = 8, int stepMs = 8)
    {
        QWindow *window = capture.window();
        QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
        for (int step = 1; step <= steps; ++step) {
            // Real time passes between the moves, as the list measures the release speed by it.
            QTest::qWait(stepMs);
            // The last step lands exactly on `to`. From y 400 to y 240 in 8 steps the moves are 20
            // apart: 380, 360 and so on down to 240.
            QTest::mouseMove(window, (from + (to - from) * step / steps).toPoint(), stepMs);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, to.toPoint(), stepMs);
    }

    void click(QPointF at) { QTest::mouseClick(capture.window(), Qt::LeftButton, {}, at.toPoint()); }

    SceneCapture capture;
    SampleRows rows;
    KTTableView *table = nullptr;
};
