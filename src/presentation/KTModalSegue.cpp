/*
 * Places the panel one source height down, makes it a child and slides it in, unless either screen
 * is gone.
 */
#include "KTModalSegue.h"

#include "KTModalViewController.h"

#include <cmath>

KTModalSegue::KTModalSegue(QString identifier, KTBaseViewController *source, KTModalViewController *destination)
    : name(std::move(identifier))
    , source(source)
    , destination(destination)
{
}

void KTModalSegue::perform()
{
    if (!source || !destination)
        return;
    const double width = std::trunc(source->width());
    const double height = std::trunc(source->height());
    // Must come before anchor(), which records this frame as the hidden place.
    destination->view().setFrame(QRectF(0, height, width, height));
    destination->setContainer(source);
    source->containerAddChildViewController(destination);
    destination->anchor();
    destination->showModalAnimated(true);
}
