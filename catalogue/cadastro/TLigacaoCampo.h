#pragma once

// The tie between one editor of a register and one field of its EditBuffer, in place of a
// data-aware control: the editor shows the field of the current record whenever the record,
// the state or the field changes, and writes what the user types back into the field while the
// record is being inserted or edited. Every editor of catalogue/cadastro holds one.

#include <functional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/db/EditBuffer.h"
#include "platform/db/Field.h"
#include "platform/db/QueryModel.h"

class QLineEdit;

class TLigacaoCampo : public QObject
{
    Q_OBJECT

public:
    // ACarregar shows the field in the editor; it runs after every change of the record, of
    // the state, or of the field made by someone else than this editor.
    TLigacaoCampo(QWidget* AEditor, std::function<void()> ACarregar);

    // Binds the editor to a column of the buffer (nullptr unbinds) and shows it.
    void Ligar(EditBuffer* ABuffer, const QString& ACampo);
    [[nodiscard]] EditBuffer* Buffer() const { return FBuffer.data(); }
    [[nodiscard]] const QString& Campo() const { return FCampo; }
    // Bound to a column the open buffer has.
    [[nodiscard]] bool Ligado() const;
    // The record is being inserted or edited and the column is not one the program keeps: the
    // editor may write.
    [[nodiscard]] bool Editando() const;
    // The field of the current record (NULL when not bound).
    [[nodiscard]] Field Valor() const;
    [[nodiscard]] FieldType Tipo() const;
    // The column's edit format and input mask (TUtilitarios::FormataCampo gives them).
    [[nodiscard]] QueryModel::ColumnFormat Formato() const;

    // A choice of the editor (a radio button, a list item): the register's grid shows the
    // column's value AValor by the name ANome the editor gives it, as the edit page shows it.
    void NomearValor(const QVariant& AValor, const QString& ANome);

    // Writes a value (invalid: NULL) while editing; False when not editing or when the column
    // cannot take it (the field then keeps its value).
    bool Gravar(const QVariant& AValor);
    // Shows the field again.
    void Carregar();

    // The text a masked edit holds without the mask's literals and blanks ("123.456.789-01"
    // gives "12345678901"); the text itself for an edit without mask.
    [[nodiscard]] static QString TextoSemMascara(const QLineEdit* AEdicao);

private:
    void PublicarNomes();

    QPointer<EditBuffer> FBuffer;
    QHash<QString, QString> FNomes;
    QString FCampo;
    std::function<void()> FCarregar;
    QList<QMetaObject::Connection> FConexoes;
    bool FGravando = false;
};
