#include "catalogue/cadastro/TCampoNumero.h"

#include <QRegularExpressionValidator>

#include "core/ValorDigitado.h"
#include "platform/money/Currency.h"
#include "platform/money/TypedAmount.h"
#include "platform/money/Format.h"

TCampoNumero::TCampoNumero(QWidget* AParent) : QLineEdit(AParent), FLigacao(this, [this] { Carregar(); })
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*,?[0-9]*")), this));
    setReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] { Editado(); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // A text that could mean two amounts or none was not kept: said, and the field shows the
        // column as it stands (empty).
        if (!isReadOnly() && !text().trimmed().isEmpty())
            (void)ValorDigitado::Ler(text());
        Carregar();
    });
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
    // Read as every typed amount is ("4.99" is 4,99, "1.234,50" has a thousands point); a text
    // that could mean two amounts or none leaves the column empty, never a guess.
    const std::optional<Currency> valor = TypedAmount::read(texto).value;
    FLigacao.Gravar(valor ? QVariant::fromValue(*valor) : QVariant());
}
