#pragma once

// A supplier's NF-e becomes a purchase of the active company: the header in COMPRAS, one
// COMPRAS_ITENS row per item (matched to a catalogue product by the supplier's code when it
// can), the payables of its instalments in FIN_CTAPAGAR (and the carrier's freight, only where
// the instalments leave it out), and the supplier in CAD_FORNECEDOR when it is new. The
// purchase's TOTAL_NF is the invoice's value (vNF); VALOR_PRODUTOS the products' sum. An NF-e of
// the homologation environment is refused. The file comes from outside (an e-mail, a download), so
// nothing is written before it passes every check, in this order: at most TamanhoMaximo bytes;
// read by the safe loader (no DTD, entities or network); an infNFe Id of "NFe" and 44 digits;
// addressed to the company (CNPJ and IE); one infNFe only, its signature valid and made by a
// certificate of the emitter (same CNPJ root, or the same CPF); an authorisation protocol (cStat
// 100 or 150) of this very key and digest, and when that protocol carries a signature (the
// authority's), that signature valid too. The certificate chains are not checked: no root ships
// with the program.
//
// An import is one transaction: the supplier, the purchase, its items and its payables are all
// written or none is. Imports of one company run one at a time (its CONFIG_EMPRESAS row is
// locked), so two terminals importing the same invoice make one purchase. The accepted file is
// copied under "ENTRADA" of the data root before the commit (a copy that fails fails the import).
//
//     TImportacaoNFeEntrada importacao(dmConexao->DBConexao);
//     const TResultadoImportacao r = importacao.Importar(caminho);
//     if (!r.Importou) mostrar(r.Mensagem);

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "catalogue/registros/TFornecedorRecord.h"
#include "platform/money/Currency.h"

class Connection;
struct TNFe;

// A file that passed the checks: the document read, its bytes and its access key.
struct TArquivoEntrada
{
    bool Valido = false;
    QString Mensagem; // why not, for the user; empty when valid
    std::shared_ptr<TNFe> NFe;
    QByteArray Xml;
    QString Chave;
};

// How an import ended: written; refused as a duplicate; refused by a check of the document (or
// its supplier), which asking again would not change; failed while writing (database, disk).
enum class TSituacaoImportacao { Importada, Duplicada, Recusada, Falhou };

struct TResultadoImportacao
{
    bool Importou = false;
    TSituacaoImportacao Situacao = TSituacaoImportacao::Recusada;
    // What the user is shown when the import did not happen ("Nota Fiscal ja foi importada...",
    // a check's message, "Erro ao importar XML: ..."); empty after an import.
    QString Mensagem;
    int CODIGO = 0;     // COMPRAS.CODIGO written
    int FORNECEDOR = 0; // the supplier's CODIGO
    bool FornecedorNovo = false;
    int TRANSPORTADORA = 0; // 0 when the invoice's carrier is not registered
    QString ArquivoSalvo;   // the copy under "ENTRADA", written before the purchase commits
    // What the user must know of an import that happened (an invoice without instalments has no
    // payable: MensagemSemParcelas; a freight left out of the instalments whose carrier is not
    // registered has none either); empty when nothing.
    QString Aviso;
    // The authority had told the key cancelled or denied before it arrived: the purchase was
    // written marked CANCELADA_FORNECEDOR (Aviso: MensagemCanceladaAntes).
    bool Cancelada = false;
};

class TImportacaoNFeEntrada
{
public:
    // Files above this size are refused before they are read.
    static constexpr qint64 TamanhoMaximo = 10LL * 1024 * 1024;

    static constexpr const char* MsgNaoNFe = "Arquivo não é uma NF-e. Processo cancelado.";
    static constexpr const char* MsgArquivoInvalido = "Arquivo XML Inválido";
    static constexpr const char* MsgNFeInvalida = "Arquivo NF-e Inválido";
    static constexpr const char* MsgDuplicada = "Nota Fiscal ja foi importada. Clique no botão \"Procurar\"";
    static constexpr const char* MsgFornecedor = "Problema na indentificação do Fornecedor";
    static constexpr const char* MsgAssinatura = "Assinatura digital do XML inválida: ";
    static constexpr const char* MsgErroImportar = "Erro ao importar XML: ";
    static constexpr const char* MsgAssinaturaProtocolo = "Assinatura do protocolo de autorização inválida: ";
    // A distributed document whose recipient is not the company (it is the carrier, or allowed
    // to download the XML): kept in "ENTRADA", never posted as a purchase.
    static constexpr const char* MsgNaoDestinatario = "não é uma compra da empresa: ";

    // Which import writes the payables: the file picked in the window, or a document the
    // distribution service handed out (the two differ in the payables' audit columns).
    enum class TOrigem { Arquivo, Distribuicao };

    // The company is the active one of the company session, the user the logged-in one.
    explicit TImportacaoNFeEntrada(Connection& aConexao);

    // The checks above on a file / on the bytes of a document; nothing is written. The
    // distribution service also hands out documents in which the company is the carrier or a
    // party allowed to download the XML: such a document (recipient's CNPJ not the company's) is
    // refused with MsgNaoDestinatario naming the company's part; its IE is not compared, and a
    // load error reads "Arquivo NF-e Inválido".
    [[nodiscard]] TArquivoEntrada ConferirArquivo(const QString& aCaminho, TOrigem aOrigem = TOrigem::Arquivo) const;
    [[nodiscard]] TArquivoEntrada ConferirXml(const QByteArray& aXml, TOrigem aOrigem = TOrigem::Arquivo) const;

    // The emitter as a supplier record (document in its mask, address, carrier of the invoice)
    // with IDFornec = the registered supplier of that CNPJ/CPF, 0 when there is none.
    [[nodiscard]] Registros::TFornecedorRecord IdentificarFornecedor(const TNFe& aNFe) const;
    // Inserts the record into CAD_FORNECEDOR (TIPO 'J') and returns its CODIGO; the carrier
    // code, when above 0, becomes its IDTRANSPORTADORA. Database errors pass to the caller.
    int CadastrarFornecedor(const Registros::TFornecedorRecord& aFornecedor) const;
    // True when a purchase of that supplier, number and series exists in any company, or one
    // with that access key (when given).
    [[nodiscard]] bool NotaJaImportada(int aFornecedor, const QString& aNota, const QString& aSerie,
                                       const QString& aChave = {}) const;

    // The whole import of a file / of a document's bytes.
    [[nodiscard]] TResultadoImportacao Importar(const QString& aCaminho, TOrigem aOrigem = TOrigem::Arquivo);
    [[nodiscard]] TResultadoImportacao ImportarXml(const QByteArray& aXml, TOrigem aOrigem = TOrigem::Arquivo);

    // The folder of accepted files, created: "ENTRADA" under the data root.
    [[nodiscard]] static QString PastaEntrada();
    // The company's turn of purchase imports (its row of COMPRAS_ENTRADA_VEZ, locked in the open
    // transaction; written there the first time): an import and a supplier's cancellation of the
    // company take it before anything else they write, so one of a key waits for the other.
    static void TomarVezDaEntrada(Connection& aConexao, int aEmpresa);
    // Why an NF-e of the homologation environment (tpAmb 2) is refused, naming its key.
    [[nodiscard]] static QString MensagemHomologacao(const QString& aChave);
    // What an import of an invoice without instalments (no cobr/dup) tells: no payable was
    // written, and where the user enters them.
    [[nodiscard]] static QString MensagemSemParcelas(const QString& aNota, Currency aValor);
    // The freight left out of the instalments with no registered carrier: aNomeada when the
    // NF-e names one (not registered), else it names none.
    [[nodiscard]] static QString MensagemFreteSemTransportadora(const QString& aNota, Currency aFrete, bool aNomeada);
    // The refusal of a document that brings no goods in: the emitter's entry note (aSaida false)
    // or a finality other than normal (aFinalidade, its code).
    [[nodiscard]] static QString MensagemNaoEntrada(const QString& aChave, bool aSaida, const QString& aFinalidade);
    [[nodiscard]] static QString MensagemCanceladaAntes(const QString& aNota, const QString& aChave);

private:
    [[nodiscard]] TResultadoImportacao Gravar(const TArquivoEntrada& aArquivo, TOrigem aOrigem);
    [[nodiscard]] bool ChaveJaImportada(const QString& aChave) const;
    [[nodiscard]] QString SalvarArquivo(const TArquivoEntrada& aArquivo) const;

    Connection& FConexao;
};
