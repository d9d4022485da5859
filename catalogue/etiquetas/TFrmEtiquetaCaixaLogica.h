#pragma once

// The shipping-volume label's rules, apart from its window: the shipping rows of one issued NF-e
// of the session company (VIEW_ROMANEIO) with the formatted phone and total, the copies box
// following the selected row's volumes, the invoice search over the company's NF-e, and the label
// (TFrmImpressaoEtiquetaCaixa) shown in the report preview with the copies as its print count.

#include <memory>

#include <QString>

#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "platform/db/EditBuffer.h"

class Connection;

class TFrmEtiquetaCaixaLogica
{
public:
    TFrmEtiquetaCaixaLogica(Connection& conexao, int empresa);
    ~TFrmEtiquetaCaixaLogica();
    TFrmEtiquetaCaixaLogica(const TFrmEtiquetaCaixaLogica&) = delete;
    TFrmEtiquetaCaixaLogica& operator=(const TFrmEtiquetaCaixaLogica&) = delete;

    EditBuffer* QryNotasFiscais;
    EditBuffer* QryClientes;

    [[nodiscard]] int Empresa() const { return FEmpresa; }
    // Opens the empty list (invoice -1).
    void FormCreate();
    // The shipping rows of the company's invoice `numero`, with their display formats. Raises
    // DbError.
    void AbrirLista(int numero);
    // The search: the company's NF-e rows of VIEW_NOTAFISCAL with the ten columns.
    [[nodiscard]] static TConfigPesquisa ConfigPesquisaNotas(int empresa);
    // The phone as the list shows it: "(11) 3333-4444", the phone alone without an area code,
    // 'NÃO INFORMADO' without a phone.
    [[nodiscard]] static QString FoneFormatado(int ddd, const QString& fone);

    // The "Cópias:" box: follows the selected row's volumes, and the user may type it.
    [[nodiscard]] const QString& Copias() const { return FCopias; }
    void setCopias(const QString& copias) { FCopias = copias; }

    // Prepares the label of the selected row's invoice (0 when the list is empty) and shows it in
    // the report preview; failures are shown, never raised.
    void BtnImprimirClick();

private:
    void AposRolar();

    Connection& FConexao;
    int FEmpresa;
    std::unique_ptr<EditBuffer> FNotas;
    std::unique_ptr<EditBuffer> FClientes;
    QString FCopias = QStringLiteral("1");
};
