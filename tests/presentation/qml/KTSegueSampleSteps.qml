import Savorlane

KTMainNavController {
    initialScreen: "KTSegueSamplePlain"
}
