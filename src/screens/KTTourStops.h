#pragma once

// The screens the tour (savorlane --tour) takes a picture of, in order.
namespace KTTourStops {
void install();
}
