# Read by ctest. The tests that take longest, with about how many seconds each takes: run in
# parallel, tests start in the order of their cost, so these start first instead of one of them
# being left running alone at the end while the other processors wait. A name that no longer
# names a test is passed over; ctest's own timings, once a run has made them, take over.
foreach(entry IN ITEMS
    "proof.HunspellPeer.SuggestionsAgreeOnInstalledDictionaries=42"
    "app.RibbonMenusProgram.ScreenshotsOfTheMenus=28"
    "pdf.PdfCorpus.EveryDocumentExportsToAFileThePeersAccept=22"
    "app.RibbonProgram.ScreenshotsOfEveryTab=18"
    "app.DialogBodiesProgram.EachFormattingDialogFitsItsControlsInBothThemesAndLanguages=17"
    "proof.HunspellPeer.TurkishAgrees=14"
    "app.InsertDialogsProgram.PagesFitInBothThemesAndLanguages=14"
    "app.RibbonMenusProgram.ScreenshotsOfTheObjectMenus=13"
    "app.RibbonProgram.ScreenshotsOfTheTableSmartArtAndEquationTabs=13"
    "app.WindowInputProgram.ModalDialogsTakeEveryKeyClickAndWheelTurn=11"
    "app.Program.TheRecoverPageLeavesOutTheOpenDocumentsOwnCopy=11"
    "app.Program.RecoveryListsRestoresAndCopies=11"
    "app.DialogTypingProgram.TypingInTheFrameADialogOpensLandsInItsFirstField=10"
    "app.RibbonProgram.ScreenshotsOfTheObjectTabs=10"
    "formats.ReadingBudget.FilesPastALimitAreRefusedNamingIt=10"
    "app.DialogBodiesProgram.TheOtherGeneralDialogsFitTheirControlsInGerman=10"
    "app.SourcesProgram.ASourceIsTypedCitedEditedAndDeletedAndTheSavedFileKeepsIt=9"
    "app.DialogReadingProgram.OpeningAndEscapingEveryDialogLeavesTheDocumentClean=8")
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 test)
  list(GET pair 1 seconds)
  set_tests_properties("${test}" PROPERTIES COST ${seconds})
endforeach()
