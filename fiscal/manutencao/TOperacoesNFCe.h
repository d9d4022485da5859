#pragma once

// The actions both NFC-e lists take on an issued document, on the back-office engine of the NF-e
// data module: the XML check, the cancellation at the authority with the shop's side written once
// (TCancelamentoVendaNFCe), and the plain cancellation of a non-fiscal sale. The counter's list
// and the office's list differ in a few texts and in what they write; the windows give the
// justification dialog and the situation window through the two hooks.

#include <functional>
#include <optional>

#include <QString>

class TdmNFe;

enum class TListaNFCe
{
    Caixa,      // the counter's list of the open register
    Escritorio, // the office's list
};

// The sale row as the actions read it (VENDAS).
struct TVendaNFCe
{
    int CODIGO = 0;
    int EMPRESA = 0;
    int NUMERO_NOTAFISCAL = 0;
    QString TIPO_NF;
    QString MODELO;
    QString SERIE;
    QString NFE_ARQUIVO;
    QString NFE_TRANSMITIDO;
    QString OPERACAO;
    QString STATUS;
    QString NFE_CHAVEACESSO;
    QString NFE_PROTOCOLOUSO;
    QString NFE_RECIBO;
    QString NFE_SITUACAOCODIGO;

    // The row of that CODIGO on the program's connection; nothing when there is none.
    [[nodiscard]] static std::optional<TVendaNFCe> Ler(int ACodigo);
};

class TOperacoesNFCe
{
public:
    TOperacoesNFCe(TdmNFe& ADm, TListaNFCe ALista);

    // The justification of a cancellation (the dialog's trimmed text); nothing when the operator
    // gave up.
    std::function<std::optional<QString>(const TVendaNFCe&)> PedirJustificativa;
    // Shows the document's situation at the authority (the status window) for the XML file.
    std::function<void(const QString& AArquivo)> MostrarSituacao;

    // True when the row's XML file exists; otherwise tells "Arquivo XML não foi encontrado." with
    // the name (the office: "Arquivo: " and the name, or "<não encontrado>" for none).
    [[nodiscard]] bool VerificarArquivoXML(const TVendaNFCe& AVenda) const;

    // "Cancelar": an NFC-e at the authority (CancelarNFCe), a non-fiscal sale here
    // (CancelarVendaPDV); the office refuses other kinds with a message, the counter ignores
    // them. True when the sale was cancelled now. The authority's failures raise the engine's
    // message; nothing is then written.
    bool Cancelar(const TVendaNFCe& AVenda);
    bool CancelarNFCe(const TVendaNFCe& AVenda);
    bool CancelarVendaPDV(const TVendaNFCe& AVenda);

    // The voiding dialog's "Ok": the fields as typed. A justification of fewer than 15
    // characters is refused with its warning (False: the dialog stays); a non-numeric field
    // raises its conversion error before anything is sent. Answer 102: the numbers are recorded
    // (TRegistroInutilizacaoNFCe) and "Inutilizado com sucesso!" shown, True. Answer 563 (already
    // voided): the numbers are recorded, then the authority's message is raised as any other
    // refusal.
    struct TPedidoInutilizacao
    {
        QString Ano;
        QString Modelo;
        QString Serie;
        QString Inicial;
        QString Final;
        QString Justificativa;
    };
    bool Inutilizar(const TPedidoInutilizacao& APedido);

private:
    // The shop's side of a cancellation registered by the authority with that answer.
    bool AplicarCancelamento(const TVendaNFCe& AVenda, const QString& AMotivo, int ACodigo, const QString& AProtocolo);

    TdmNFe& FDm;
    TListaNFCe FLista;
};
