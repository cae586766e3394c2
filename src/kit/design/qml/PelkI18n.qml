pragma Singleton
import QtQml
import PelkKit.UI

// t() reads `language` here, in QML, so every binding that calls it depends
// on the language and flips with it without a reload.
PelkI18nState {
    function t(en, tr) {
        return resolve(language, en, tr)
    }
    function tIn(lang, en, tr) {
        return resolve(lang, en, tr)
    }
}
