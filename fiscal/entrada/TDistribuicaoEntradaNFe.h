#pragma once

// The supplier invoices the national DF-e distribution service holds for the company: the next
// batch after the last NSU received (read from the company's row, stored under its lock and never
// backwards), every full NF-e of it imported as a purchase at once, a supplier's cancellation
// marking its purchase (CANCELADA_FORNECEDOR) and the other summaries and events only logged; the
// duplicates of a batch are told once, at its end; or one document by its access key, imported after the
// user's yes. The NSU returned is stored only once every document of the batch was imported or
// skipped: a duplicate and a document the import's checks refuse are skipped with their texts
// (asking again would refuse them again), while any other failure (database, disk) ends the
// query with nothing stored, so that the next query asks for the same batch. The engine is the
// caller's, configured for the company; ConfigurarDownload points its downloads to "ENTRADA".
// The window shows what the hooks receive.

#include <functional>
#include <optional>

#include <QString>

#include "fiscal/entrada/TImportacaoNFeEntrada.h"

class Connection;
class TFisNFe;
struct TdocZipCollectionItem;

class TDistribuicaoEntradaNFe
{
public:
    static constexpr const char* MsgChaveTamanho = "Chave de acesso deve ter exatamente 44 dígitos!";
    static constexpr const char* MsgChaveInvalida = "Chave de acesso inválida.";
    static constexpr const char* MsgJaImportada = "Nota Fiscal ja foi importada.";
    static constexpr const char* MsgSemXmlCompleto =
        "Nenhum XML completo encontrado para importação.\r\nAguarde a liberação do XML completo pela SEFAZ.";

    TDistribuicaoEntradaNFe(Connection& aConexao, TFisNFe& aNFe);

    // A line of the "Log" page.
    std::function<void(const QString&)> Log;
    // A message box (text, title).
    std::function<void(const QString&, const QString&)> Mensagem;
    // A yes/no question; no hook answers no.
    std::function<bool(const QString&)> Confirmar;

    // The engine keeps every document it receives under "ENTRADA" of the data root, by the
    // emitter's CNPJ, the year and the month of emission.
    static void ConfigurarDownload(TFisNFe& aNFe);

    // Both refuse with TConfiguracaoFiscal::MensagemSemAmbiente, asking nothing, while the company
    // has no environment (the first raises it, the second shows it).
    // The next batch after the company's NFE_ULTNSU ("000" when empty). Raises the engine's
    // failure, an unreadable reply, or an import that failed while writing; nothing is stored
    // then.
    void DistrDFePorUltNSU();
    // One document by the typed key (checked first); its failures are shown as messages.
    void DistrDFePorChave(const QString& aChave);
    // A downloaded document by the file the engine filed it as (its folder rule, whatever the
    // emitter's CNPJ or CPF and the month of issue); a file named the key and "-nfe.xml", read
    // only under "ENTRADA", else looked for directly in ENTRADA.
    [[nodiscard]] TResultadoImportacao ImportarXMLBaixado(const QString& aArquivo);

    // The company's NFE_ULTNSU as stored (committed), never the copy the session read at login.
    [[nodiscard]] static QString LerUltNSU(Connection& aConexao, int aEmpresa);
    // Stores aNSU as the company's NFE_ULTNSU under the company's row lock, only when it is
    // above the stored one (a terminal that asked earlier never moves it back); false when it
    // was not. Raises on a failure, and on an NSU that is no number.
    static bool AvancarUltNSU(Connection& aConexao, int aEmpresa, const QString& aNSU);
    // The supplier's cancellation (or the authority's denial) of a key, received by the
    // distribution, in a transaction of its own: the key kept in NFE_ENTRADA_SITUACAO whether or
    // not its purchase is here yet, and the company's purchase of that key marked
    // CANCELADA_FORNECEDOR under its lock (its open payables with it). The text the user is told:
    // TBaixaEntradaNFe::MensagemCancelada for a purchase, '' without one (aGuardada then gets
    // MensagemChaveSemCompra, for the log, the first time the key is learnt).
    static QString MarcarCancelada(Connection& aConexao, int aEmpresa, const QString& aChave, bool aDenegada = false,
                                   QString* aGuardada = nullptr);
    // The error a batch that stopped raises, after the notices of what it committed: where it
    // stopped and why.
    [[nodiscard]] static QString MensagemLoteParado(const QString& aOnde, const QString& aErro);
    [[nodiscard]] static QString MensagemChaveSemCompra(const QString& aChave, bool aDenegada);
    // A document a batch's checks refused, in the batch's notice (the NSU moves past it).
    [[nodiscard]] static QString MensagemRecusadaNoLote(const QString& aNSU, const QString& aMotivo);

    // What a distributed document says of a key, read alike by the query by NSU and by key: a
    // summary whose situation is cancelled or denied, a cancellation event (summary, or complete
    // as the authority registered it). Nothing for any other document.
    struct TCancelamentoDFe
    {
        QString chave;
        bool denegada = false;
    };
    [[nodiscard]] static std::optional<TCancelamentoDFe> CancelamentoDoDocumento(const TdocZipCollectionItem& aDoc);

    // "Temp" under the data root, created.
    [[nodiscard]] static QString PastaTemporaria();
    // Removes the "*-dist-dfe.xml" and "*-con-dist-dfe.xml" files of the folder, ignoring failures.
    static void LimparArquivosDistribuicao(const QString& aPasta);

private:
    void Logar(const QString& aLinha) const;
    void Avisar(const QString& aTexto, const QString& aTitulo = QString()) const;

    Connection& FConexao;
    TFisNFe& FNFe;
    // Inside a batch by last NSU: duplicates and notices are told once at its end.
    bool FEmLote = false;
};
