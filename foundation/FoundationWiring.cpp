#include "FoundationWiring.h"

#include "ClientDataSet.h"
#include "DataSetError.h"
#include "ExceptProcessor.h"
#include "TdtmCommon.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "TypedDate.h"

namespace fennaro {

QString fieldValueMessage(const QString& fieldLabel, const QString& text, dataset::FieldValueError::Kind kind)
{
    using Kind = dataset::FieldValueError::Kind;
    struct Text {
        const char* key;
        const char* danish;
    };
    const Text t = [kind]() -> Text {
        switch (kind) {
        case Kind::Number:
            return {"string.feltIkkeEtTal", "\"%2\" er ikke et gyldigt tal i feltet \"%1\"."};
        case Kind::WholeNumber:
            return {"string.feltIkkeEtHeltal", "\"%2\" er ikke et gyldigt heltal i feltet \"%1\"."};
        case Kind::Date:
            return {"string.feltIkkeEnDato", "\"%2\" er ikke en gyldig dato i feltet \"%1\". Dato indtastes som %3."};
        case Kind::Time:
            return {"string.feltIkkeEtKlokkeslaet", "\"%2\" er ikke et gyldigt klokkeslæt i feltet \"%1\"."};
        case Kind::Boolean:
            return {"string.feltIkkeJaNej", "\"%2\" er hverken Ja eller Nej i feltet \"%1\"."};
        case Kind::Required:
            return {"string.feltSkalUdfyldes", "Feltet \"%1\" skal udfyldes."};
        case Kind::TooLarge:
            return {"string.feltTalForStort",
                    "\"%2\" er for stort til feltet \"%1\" og kan ikke gemmes, som det er skrevet."};
        case Kind::Negative:
            return {"string.feltTalNegativt", "\"%2\" kan ikke bruges i feltet \"%1\": tallet må ikke være negativt."};
        case Kind::Binary:
            break;
        }
        return {"string.feltUgyldigVaerdi", "\"%2\" er ikke en gyldig værdi i feltet \"%1\"."};
    }();
    const QString message =
        getTranslation(QStringLiteral("global"), QString::fromLatin1(t.key), QString::fromUtf8(t.danish));
    // A date names the pattern the date fields show.
    if (kind == Kind::Date) return message.arg(fieldLabel, text, dateEntryPattern());
    return message.arg(fieldLabel, text);
}

QString dateEntryPattern()
{
    return dataset::typedDatePattern(
        getTranslation(QStringLiteral("global"), QStringLiteral("string.datoAarBogstaver"), QStringLiteral("åååå")));
}

void wireFoundation(TdtmCommon& dm)
{
    // A typed value a field refuses is told in the session's language.
    dataset::FieldValueError::setFormatter(fieldValueMessage);
    // So is a change the data layer itself refuses.
    dataset::DataSetError::setTextSource([](const QString& key, const QString& english) {
        return getTranslation(QStringLiteral("global"), key, english);
    });
    // A field the window gives no label is named by the caption kept for its name.
    dataset::Field::setCaptionSource([](const QString& fieldName) {
        return getTranslation(QStringLiteral("AppServer"), QStringLiteral("field.") + fieldName, QString());
    });
    ExceptHandling::setDevelopmentMode(dm.Development());
    // Through the global: the handler may outlive a test's module.
    ExceptHandling::setRestarter([] {
        if (dtmCommon) dtmCommon->restartPCvl();
    });
    initTranslation(dm);
}

} // namespace fennaro
