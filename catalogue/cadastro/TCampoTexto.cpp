/*
 * Binds a line edit to a field shown as text. Carregar applies the column's edit mask and, when
 * there is no mask, caps the length. It formats numbers with the column's edit format and sets
 * read-only from the binding. Editado applies the case setting, then stores the text without the
 * mask's literals (or with them, when the format keeps them), or NULL when it is empty.
 */
#include "catalogue/cadastro/TCampoTexto.h"

#include "catalogue/cadastro/TTamanhoCampos.h"
#include "platform/money/Format.h"

TCampoTexto::TCampoTexto(QWidget* AParent) : QLineEdit(AParent), FLigacao(this, [this] { Carregar(); })
{
    setReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] { Editado(); });
}

void TCampoTexto::Carregar()
{
    const QueryModel::ColumnFormat formato = FLigacao.Formato();
    if (inputMask() != formato.editMask)
        setInputMask(formato.editMask);
    // Typing stops at the column's length: a longer text could never be saved.
    if (inputMask().isEmpty()) {
        // A length of 0, from no buffer or no known size, falls back to 32767, the default
        // maxLength of QLineEdit.
        const int tamanho = FLigacao.Buffer() ? TTamanhoCampos::Tamanho(*FLigacao.Buffer(), FLigacao.Campo()) : 0;
        const int maximo = tamanho > 0 ? tamanho : 32767;
        if (maxLength() != maximo)
            setMaxLength(maximo);
    }
    const Field valor = FLigacao.Valor();
    QString texto;
    if (!valor.isNull()) {
        const FieldType tipo = valor.type();
        const bool numero = tipo == FieldType::Integer || tipo == FieldType::Int64 || tipo == FieldType::Numeric ||
                            tipo == FieldType::Float;
        if (numero && !formato.editFormat.isEmpty())
            texto = tipo == FieldType::Numeric ? FormatFloat(formato.editFormat, valor.asCurrency())
                                               : FormatFloat(formato.editFormat, valor.asFloat());
        else
            texto = valor.asString();
    }
    // Text is set only when it differs, so reloading unchanged text leaves the cursor where it is.
    if (text() != texto)
        setText(texto);
    setReadOnly(!FLigacao.Editando());
}

void TCampoTexto::Editado()
{
    if ((FMaiusculas || FMinusculas) && inputMask().isEmpty()) {
        const QString maiusculo = FMaiusculas ? text().toUpper() : text().toLower();
        if (maiusculo != text()) {
            // The cursor position is saved and restored because setText moves it to the end.
            const int cursor = cursorPosition();
            setText(maiusculo);
            setCursorPosition(cursor);
        }
    }
    QString texto = TLigacaoCampo::TextoSemMascara(this);
    if (!texto.isEmpty() && !inputMask().isEmpty() && FLigacao.Formato().editMaskKeepsLiterals)
        texto = text();
    FLigacao.Gravar(texto.isEmpty() ? QVariant() : QVariant(texto));
}
