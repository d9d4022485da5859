/*
 * Keeps a masked dd/MM/yyyy edit and a bound date field in step: Carregar writes the field's date
 * into the edit and sets read-only from the binding; each user keystroke runs Editado, which
 * stores the parsed date or NULL.
 */
#include "catalogue/cadastro/TCampoData.h"

#include <QDate>

#include "platform/money/TDateTime.h"

TCampoData::TCampoData(QWidget* AParent) : QLineEdit(AParent), FLigacao(this, [this] { Carregar(); })
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    setReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] { Editado(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { Carregar(); });
}

void TCampoData::Carregar()
{
    const Field valor = FLigacao.Valor();
    const QString texto = valor.isNull() ? QString() : valor.asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    // Both sides are compared as bare digits, so text that already matches is not set again and
    // the cursor stays put.
    if (TLigacaoCampo::TextoSemMascara(this) != QString(texto).remove(QLatin1Char('/')))
        setText(texto);
    setReadOnly(!FLigacao.Editando());
}

void TCampoData::Editado()
{
    const QDate digitada = QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
    // Half-typed text with mask blanks fails the parse and stores NULL.
    FLigacao.Gravar(digitada.isValid() ? QVariant(digitada) : QVariant());
}
