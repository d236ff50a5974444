/*
 * Defines the logging categories, all named under "savorlane.", so that one rule such as
 * savorlane.*=false silences the whole group.
 */
#include "KTLogging.h"

Q_LOGGING_CATEGORY(lcPlatform, "savorlane.platform")
Q_LOGGING_CATEGORY(lcSettings, "savorlane.settings")
Q_LOGGING_CATEGORY(lcSecrets, "savorlane.secrets")
Q_LOGGING_CATEGORY(lcAnalytics, "savorlane.analytics")
Q_LOGGING_CATEGORY(lcCrash, "savorlane.crash")
Q_LOGGING_CATEGORY(lcApp, "savorlane.app")
Q_LOGGING_CATEGORY(lcData, "savorlane.data")
Q_LOGGING_CATEGORY(lcAccount, "savorlane.account")
Q_LOGGING_CATEGORY(lcScreens, "savorlane.screens")
