// The class player's pages: the current step, the list's data source, and where drags and the
// steps panel's picks bring the pages to rest.
#include "KTRecipeClassViewController.h"

#include "KTStepByStepCell.h"
#include "platform/KTDispatch.h"

#include <QMetaObject>

KTStepByStepCell *KTRecipeClassViewController::cellForStep(int step) const
{
    if (!_steps_view)
        return nullptr;
    return qobject_cast<KTStepByStepCell *>(_steps_view->cellForRowAtIndexPath({0, step}));
}

void KTRecipeClassViewController::setCurrentStep(int step)
{
    if (step < 0 || step >= _steps.size() || (step == _currentStep && _current))
        return;
    if (_current)
        _current->setActive(false);
    _currentStep = step;
    _current = cellForStep(step);
    if (!_current && _steps_view && _steps_view->view()) {
        // A list not laid out since its rows arrived makes its cells now.
        QMetaObject::invokeMethod(_steps_view->view(), "forceLayout");
        _current = cellForStep(step);
    }
    if (_current)
        _current->setActive(true);
    emit currentStepChanged();
    if (_steps_menu_controller)
        _steps_menu_controller->selectStepInTableView(step);
}

void KTRecipeClassViewController::setCurrentStep(int step, bool animated)
{
    setCurrentStep(step);
    if (!animated || !_steps_view || step < 0 || step >= _steps.size())
        return;
    _steps_view->setContentOffset(QPointF(0, restingOffset(step)), true);
}

float KTRecipeClassViewController::_indexToY(int index) const
{
    return math.indexToY(index, pageFrameHeight());
}

qreal KTRecipeClassViewController::restingOffset(int index) const
{
    return math.restingOffset(index, int(_steps.size()), pageFrameHeight(), pageContentHeight());
}

qreal KTRecipeClassViewController::pageFrameHeight() const
{
    return _steps_view && _steps_view->view() ? _steps_view->view()->height() : 0;
}

qreal KTRecipeClassViewController::pageContentHeight() const
{
    return _steps_view ? _steps_view->contentSize().height() : 0;
}

void KTRecipeClassViewController::playCurrent()
{
    adoptCurrentCell();
    if (!_current)
        return;
    _current->play();
    setClassPlaying(true);
}

// A current step whose page was off screen gets its cell once the page is there.
void KTRecipeClassViewController::adoptCurrentCell()
{
    if (_current || _currentStep < 0 || _currentStep >= _steps.size())
        return;
    _current = cellForStep(_currentStep);
    if (_current)
        _current->setActive(true);
}

int KTRecipeClassViewController::numberOfRowsInSection(KTTableView *, int section)
{
    return section == 0 ? int(_steps.size()) : 0;
}

void KTRecipeClassViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *page = qobject_cast<KTStepByStepCell *>(cell);
    if (!page || indexPath.row < 0 || indexPath.row >= _steps.size())
        return;
    // A reused cell that was the current step's now shows another one.
    if (page == _current && indexPath.row != _currentStep)
        _current = nullptr;
    if (page != _current)
        page->setActive(false);
    page->setRecipeStep(_steps.at(indexPath.row));
    page->setIndex(indexPath.row);
}

void KTRecipeClassViewController::scrollViewWillBeginDragging(KTTableView *)
{
    _scroll_starting_index = _currentStep;
}

void KTRecipeClassViewController::scrollViewWillEndDragging(KTTableView *tableView, QPointF velocity, QPointF *targetContentOffset)
{
    const auto end = math.dragEnd(velocity.y(), _scroll_starting_index, _currentStep, int(_steps.size()),
                                  pageFrameHeight(), pageContentHeight());
    if (end.target < 0)
        return;
    if (end.springBack) {
        // Back to the page the drag began on: stop at once, then slide there.
        *targetContentOffset = tableView->contentOffset();
        tableView->animateContentOffset(QPointF(0, end.offset), kSpringBackSeconds, QEasingCurve::InOutQuad);
        return;
    }
    *targetContentOffset = QPointF(0, end.offset);
    setCurrentStep(end.target);
}

void KTRecipeClassViewController::scrollViewDidEndDecelerating(KTTableView *)
{
    playCurrent();
}

void KTRecipeClassViewController::scrollViewDidEndScrollingAnimation(KTTableView *tableView)
{
    // The step whose resting place is nearest, whatever the pitch, lead and page view height.
    const int nearest = math.nearestStep(tableView->contentOffset().y(), int(_steps.size()), pageFrameHeight(),
                                         pageContentHeight());
    QPointer<KTRecipeClassViewController> self(this);
    KTDispatch::mainAsync([self, nearest] {
        if (!self || nearest < 0)
            return;
        self->setCurrentStep(nearest);
        self->playCurrent();
    });
}
