#include "catalogue/cadastro/TCampoNumero.h"

#include <QRegularExpressionValidator>

#include "platform/money/Currency.h"
#include "platform/money/Format.h"

TCampoNumero::TCampoNumero(QWidget* AParent) : QLineEdit(AParent), FLigacao(this, [this] { Carregar(); })
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*,?[0-9]*")), this));
    setReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] { Editado(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { Carregar(); });
}

QString TCampoNumero::FormatoEdicao() const
{
    const QString daColuna = FLigacao.Formato().editFormat;
    if (!daColuna.isEmpty())
        return daColuna;
    if (!FFormato.isEmpty())
        return FFormato;
    const FieldType tipo = FLigacao.Tipo();
    return tipo == FieldType::Integer || tipo == FieldType::Int64 ? QStringLiteral("0") : QStringLiteral("0.00");
}

void TCampoNumero::Carregar()
{
    const Field valor = FLigacao.Valor();
    QString texto;
    if (!valor.isNull())
        texto = valor.type() == FieldType::Float ? FormatFloat(FormatoEdicao(), valor.asFloat())
                                                 : FormatFloat(FormatoEdicao(), valor.asCurrency());
    if (text() != texto)
        setText(texto);
    setReadOnly(!FLigacao.Editando());
}

void TCampoNumero::Editado()
{
    const QString texto = text().trimmed();
    if (texto.isEmpty()) {
        FLigacao.Gravar(QVariant());
        return;
    }
    const std::optional<Currency> valor = Currency::tryFromText(texto);
    if (valor)
        FLigacao.Gravar(QVariant::fromValue(*valor));
}
