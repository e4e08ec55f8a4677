# The six deliverables of the suite. Codes and URIs are part of every saved
# project that uses a plug-in: they never change once released. LV2_CLASS is
# the lv2core class under which LV2 hosts file the plug-in, VST2_CATEGORY the
# category a VST2 host reads (kPlugCategEffect when not given).
kellwyn_identity(Trevane
    NAME "Trevane" VERSION 3.7.1 CODE TrVn BUNDLE_ID com.kellwyn.Trevane
    LV2_URI "https://www.kellwyn.com/plugins/trevane" LV2_CLASS DynamicsPlugin
    HELP_PAGE "/HelpManuals/Help-Trevane.cshtml" CONTACT contact
    DESCRIPTION "Transient booster" VST3_CATEGORIES Fx Dynamics
    AU_MAIN_TYPE kAudioUnitType_Effect AU_EXPORT_PREFIX TrevaneAU
    AAX_IDENTIFIER com.kellwyn.Trevane AAX_CATEGORY AAX_ePlugInCategory_Dynamics
    TARGET_FORMATS AAX)
kellwyn_identity(Quenlow
    NAME "Quenlow" VERSION 1.4.1 CODE QnLw BUNDLE_ID com.kellwyn.Quenlow
    LV2_URI "https://www.kellwyn.com/plugins/quenlow" LV2_CLASS SpatialPlugin
    HELP_PAGE "" CONTACT support
    DESCRIPTION "Haas panner" VST3_CATEGORIES Fx Spatial
    AU_MAIN_TYPE kAudioUnitType_Effect AU_EXPORT_PREFIX QuenlowAU
    AAX_IDENTIFIER com.kellwyn.Quenlow
    TARGET_FORMATS AU)
kellwyn_identity(Vesk
    NAME "VESK" VERSION 1.5.1 CODE VESK BUNDLE_ID com.kellwyn.VESK
    LV2_URI "https://www.kellwyn.com/plugins/vesk" LV2_CLASS DynamicsPlugin
    HELP_PAGE "/HelpManuals/Help-VESK.cshtml" CONTACT contact
    DESCRIPTION "De-esser" VST3_CATEGORIES Fx Dynamics
    AU_MAIN_TYPE kAudioUnitType_Effect AU_EXPORT_PREFIX VeskAU
    AAX_IDENTIFIER com.kellwyn.VESK
    TARGET_FORMATS VST)
kellwyn_identity(Morlisk
    NAME "Morlisk" VERSION 2.3.1 CODE MrLk BUNDLE_ID com.kellwyn.Morlisk
    LV2_URI "https://www.kellwyn.com/plugins/morlisk" LV2_CLASS CompressorPlugin
    HELP_PAGE "/HelpManuals/Help-Morlisk.cshtml" CONTACT contact
    DESCRIPTION "Compressor with articulation" VST3_CATEGORIES Fx Dynamics
    AU_MAIN_TYPE kAudioUnitType_Effect AU_EXPORT_PREFIX MorliskAU
    AAX_IDENTIFIER com.kellwyn.Morlisk
    TARGET_FORMATS VST)
kellwyn_identity(Zanthe
    NAME "Zanthe" VERSION 1.3.1 CODE ZnTh BUNDLE_ID com.kellwyn.Zanthe
    LV2_URI "https://www.kellwyn.com/plugins/zanthe" LV2_CLASS FilterPlugin
    HELP_PAGE "" CONTACT contact
    DESCRIPTION "Trim with high-pass and low-pass filters" VST3_CATEGORIES Fx Filter EQ
    AU_MAIN_TYPE kAudioUnitType_Effect AU_EXPORT_PREFIX ZantheAU
    AAX_IDENTIFIER com.kellwyn.Zanthe
    TARGET_FORMATS VST)
kellwyn_identity(Ombrel
    NAME "Ombrel" VERSION 2.0.1 CODE OmBl BUNDLE_ID com.kellwyn.Ombrel
    LV2_URI "https://www.kellwyn.com/plugins/ombrel" LV2_CLASS AnalyserPlugin VST2_CATEGORY kPlugCategAnalysis
    HELP_PAGE "/HelpManuals/Help-Ombrel.cshtml" CONTACT support
    DESCRIPTION "Band-level trend analyser" VST3_CATEGORIES Fx Analyzer
    AU_MAIN_TYPE kAudioUnitType_Effect AU_EXPORT_PREFIX OmbrelAU
    AAX_IDENTIFIER com.kellwyn.Ombrel
    TARGET_FORMATS VST)

get_property(KELLWYN_SUITE GLOBAL PROPERTY KELLWYN_SUITE_KEYS)
