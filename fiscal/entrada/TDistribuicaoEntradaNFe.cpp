/*
 * Asks the tax authority's distribution service for documents addressed to the active company,
 * either the next batch after the stored last NSU or the documents of one access key, and turns
 * them into purchases or cancellation marks. Full invoices are read from the file the NFe engine
 * filed and passed to TImportacaoNFeEntrada; summaries and events go through
 * CancelamentoDoDocumento and, when they cancel or deny a key, through MarcarCancelada, which
 * writes under the company's import turn. The batch query stores the reply's last NSU only after
 * every document is handled. FEmLote, set only during a batch, holds back per-document notices so
 * the batch tells them once. The Log, Mensagem and Confirmar callbacks may each be unset.
 */
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"

#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/distribuicao/TDistribuicaoDFe.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"

namespace {

// Raises InvalidOperationError when there is no session or no company is selected, so neither
// query reaches the service without a company.
const TDadosEmpresa& empresaAtiva()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa selecionada."));
    return SessaoEmpresa->DadosEmpresa();
}

} // namespace

// Only references are kept: the connection and the NFe engine must outlive this object.
TDistribuicaoEntradaNFe::TDistribuicaoEntradaNFe(Connection& aConexao, TFisNFe& aNFe) : FConexao(aConexao), FNFe(aNFe) {}

// An unset Log drops the line without error.
void TDistribuicaoEntradaNFe::Logar(const QString& aLinha) const
{
    if (Log)
        Log(aLinha);
}

// An unset Mensagem drops the notice without error, so a caller with no window sees nothing.
void TDistribuicaoEntradaNFe::Avisar(const QString& aTexto, const QString& aTitulo) const
{
    if (Mensagem)
        Mensagem(aTexto, aTitulo);
}

// Points the engine's download folder at the import's entry folder, split by CNPJ, year and month,
// so the documents the engine files land under the base that ImportarXMLBaixado accepts.
void TDistribuicaoEntradaNFe::ConfigurarDownload(TFisNFe& aNFe)
{
    TArquivosConfNFe& arquivos = aNFe.Configuracoes().Arquivos();
    arquivos.DownloadDFe().PathDownload = TImportacaoNFeEntrada::PastaEntrada();
    arquivos.setSepararPorCNPJ(true);
    arquivos.setSepararPorAno(true);
    arquivos.setSepararPorMes(true);
    arquivos.setEmissaoPathNFe(true);
}

QString TDistribuicaoEntradaNFe::PastaTemporaria()
{
    return DataRoot::folder(QStringLiteral("Temp"));
}

// Only the request and reply files matching the two patterns are removed; a file that cannot be
// removed is left without error.
void TDistribuicaoEntradaNFe::LimparArquivosDistribuicao(const QString& aPasta)
{
    QDir pasta(aPasta);
    const QStringList arquivos = pasta.entryList({QStringLiteral("*-dist-dfe.xml"), QStringLiteral("*-con-dist-dfe.xml")},
                                                 QDir::Files);
    for (const QString& a : arquivos)
        (void)pasta.remove(a);
}

// Returns the import's result unchanged, or Falhou with a "not found" text (also shown to the
// user) when the name is not a key file or the file does not exist.
TResultadoImportacao TDistribuicaoEntradaNFe::ImportarXMLBaixado(const QString& aArquivo)
{
    const QString nome = QFileInfo(aArquivo).fileName();
    TResultadoImportacao naoAchou;
    naoAchou.Situacao = TSituacaoImportacao::Falhou;
    naoAchou.Mensagem = QStringLiteral("Arquivo XML não encontrado: ") + nome;
    // Only a key and the fixed ending make a name, and only a file under "ENTRADA" is read.
    static const QRegularExpression nomeValido(QStringLiteral("^[0-9]{44}-nfe\\.xml$"));
    // A name such as "123-nfe.xml" or a 44-digit key with another ending fails here, before any
    // path is resolved.
    if (!nomeValido.match(nome).hasMatch()) {
        Avisar(naoAchou.Mensagem);
        return naoAchou;
    }
    // The trailing '/' keeps a sibling folder whose name merely starts with the same text from
    // passing startsWith. canonicalFilePath is empty for a file that does not exist, and such a
    // path, like any outside the base, is looked for directly under the entry folder by its name
    // alone.
    const QString base = QDir(TImportacaoNFeEntrada::PastaEntrada()).canonicalPath() + u'/';
    QString caminho = QFileInfo(aArquivo).canonicalFilePath();
    if (caminho.isEmpty() || !caminho.startsWith(base))
        caminho = base + nome;
    if (!QFile::exists(caminho)) {
        Avisar(naoAchou.Mensagem);
        return naoAchou;
    }
    Logar(QStringLiteral("Caminho do Arquivo: ") + caminho);
    TImportacaoNFeEntrada importacao(FConexao);
    const TResultadoImportacao r = importacao.Importar(caminho, TImportacaoNFeEntrada::TOrigem::Distribuicao);
    // Importada and Falhou are logged here; a refusal is left to the caller to log and tell, as
    // the batch does with its own notice.
    switch (r.Situacao) {
    case TSituacaoImportacao::Importada:
        Logar(QStringLiteral("Transação confirmada com sucesso"));
        if (!r.Aviso.isEmpty()) {
            Logar(r.Aviso);
            if (!FEmLote)
                Avisar(r.Aviso);
        }
        break;
    case TSituacaoImportacao::Duplicada:
        // A batch tells its duplicates once, at its end.
        if (!FEmLote)
            Avisar(QString::fromUtf8(MsgJaImportada));
        break;
    case TSituacaoImportacao::Recusada:
        break;
    case TSituacaoImportacao::Falhou:
        Logar(QStringLiteral("Transação cancelada devido ao erro: ") + r.Mensagem);
        break;
    }
    return r;
}

// Empty when the company has no CONFIG_EMPRESAS row or no stored value, which the batch query
// reads as start from the beginning.
QString TDistribuicaoEntradaNFe::LerUltNSU(Connection& aConexao, int aEmpresa)
{
    // As committed now; an import of the company holding its row does not delay the query.
    Query q(aConexao, QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString().trimmed();
}

// Returns false, writing nothing, when the stored NSU is already at or past the new one; true
// after the new one is committed. The reply's text is stored trimmed, so its leading zeros are
// kept. Example: stored "000150", reply "000120": 150 >= 120, so nothing changes.
bool TDistribuicaoEntradaNFe::AvancarUltNSU(Connection& aConexao, int aEmpresa, const QString& aNSU)
{
    bool ok = false;
    // A reply that is not a whole number or is negative raises before any transaction opens.
    const qint64 novo = aNSU.trimmed().toLongLong(&ok);
    if (!ok || novo < 0)
        throw InvalidArgumentError(QStringLiteral("Último NSU inválido na resposta da SEFAZ: ") + aNSU);
    TransactionGuard t(aConexao);
    // The row lock makes a second terminal wait until the first commits, then compare against the
    // value it stored.
    Query q(aConexao, QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA WITH LOCK"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.open();
    // A company without its row raises, rolling the guard back.
    if (q.isEmpty())
        throw InvalidOperationError(QStringLiteral("Empresa %1 não encontrada.").arg(aEmpresa));
    bool lido = false;
    // Compared as numbers, not as text; a stored value that does not parse is overwritten by any
    // valid new one.
    const qint64 atual = q.field(0).asString().trimmed().toLongLong(&lido);
    q.close();
    // Another terminal may have stored a later one meanwhile: the NSU never goes back.
    if (lido && atual >= novo)
        return false;
    Query u(aConexao, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = :NSU WHERE EMPRESA = :EMPRESA"));
    u.param(QStringLiteral("NSU")).setString(aNSU.trimmed());
    u.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    u.execute();
    // Reached after the update and before the commit, so a stop here leaves the stored NSU as it
    // was.
    Checkpoint::reach(QStringLiteral("distribuicao.nsu"));
    t.commit();
    return true;
}

// Only three schemas can cancel a key: a summary whose situation is cancelled or denied (the only
// case flagged as denied), a summary event of the cancellation type, and a full cancellation event
// whose return carries one of the three listed statuses. A full event without its own key takes
// the key from its return. Everything else gives nothing.
std::optional<TDistribuicaoEntradaNFe::TCancelamentoDFe>
TDistribuicaoEntradaNFe::CancelamentoDoDocumento(const TdocZipCollectionItem& aDoc)
{
    switch (aDoc.schema) {
    case TSchemaDFe::schresNFe:
        if (aDoc.resDFe.cSitDFe == TSituacaoDFe::snCancelado || aDoc.resDFe.cSitDFe == TSituacaoDFe::snDenegado)
            return TCancelamentoDFe{aDoc.resDFe.chDFe, aDoc.resDFe.cSitDFe == TSituacaoDFe::snDenegado};
        break;
    case TSchemaDFe::schresEvento:
        if (aDoc.resEvento.tpEvento == TFisTipoEvento::teCancelamento)
            return TCancelamentoDFe{aDoc.resEvento.chDFe, false};
        break;
    case TSchemaDFe::schprocEventoNFe:
        // The supplier's cancellation as the authority registered it.
        if (aDoc.procEvento.tpEvento == TFisTipoEvento::teCancelamento
            && (aDoc.procEvento.RetinfEvento.cStat == 135 || aDoc.procEvento.RetinfEvento.cStat == 136
                || aDoc.procEvento.RetinfEvento.cStat == 155))
            return TCancelamentoDFe{aDoc.procEvento.chDFe.isEmpty() ? aDoc.procEvento.RetinfEvento.chDFe
                                                                    : aDoc.procEvento.chDFe,
                                    false};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// An empty key writes nothing and gives an empty text. With a purchase, the text tells the user
// what to do with it, even when it was already marked; without one, the text is empty and
// aGuardada gets the logged text only when this call stored the key for the first time.
QString TDistribuicaoEntradaNFe::MarcarCancelada(Connection& aConexao, int aEmpresa, const QString& aChave,
                                                 bool aDenegada, QString* aGuardada)
{
    const int empresa = aEmpresa;
    const QString chave = aChave.trimmed();
    if (chave.isEmpty())
        return {};
    TransactionGuard t(aConexao);
    // The company's import turn first, as the import takes it: an import of this key on another
    // terminal either committed before (its purchase is found below) or waits and then finds the
    // key kept.
    TImportacaoNFeEntrada::TomarVezDaEntrada(aConexao, empresa);
    // Only the lowest-coded purchase of the company with this key is read and marked.
    Query q(aConexao, QStringLiteral("SELECT CODIGO, NOTAFISCAL, ATUALIZADO, COALESCE(CANCELADA_FORNECEDOR, 'NAO') FROM "
                                     "COMPRAS WHERE CHAVE_NFE = :CHAVE AND EMPRESA = :EMPRESA ORDER BY CODIGO WITH LOCK"));
    q.param(QStringLiteral("CHAVE")).setString(chave);
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    q.open();
    const bool temCompra = !q.isEmpty();
    const int codigo = temCompra ? q.field(0).asInteger() : 0;
    const QString nota = temCompra ? q.field(1).asString() : QString();
    // Posted is read from ATUALIZADO 'SIM'; an empty CANCELADA_FORNECEDOR counts as not cancelled.
    const bool baixada = temCompra && q.field(2).asString() == u"SIM";
    const bool ja = temCompra && q.field(3).asString() == u"SIM";
    q.close();
    // Kept whether or not the purchase is here yet: its import, now or after a deletion, reads it.
    Query guarda(aConexao, QStringLiteral("INSERT INTO NFE_ENTRADA_SITUACAO (EMPRESA, CHAVE_NFE, SITUACAO, DATA) SELECT "
                                          ":EMPRESA, :CHAVE, :SITUACAO, CURRENT_TIMESTAMP FROM RDB$DATABASE WHERE NOT "
                                          "EXISTS (SELECT 1 FROM NFE_ENTRADA_SITUACAO S WHERE S.EMPRESA = :EMPRESA AND "
                                          "S.CHAVE_NFE = :CHAVE)"));
    guarda.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    guarda.param(QStringLiteral("CHAVE")).setString(chave);
    guarda.param(QStringLiteral("SITUACAO")).setString(aDenegada ? QStringLiteral("DENEGADA") : QStringLiteral("CANCELADA"));
    guarda.execute();
    // The insert runs only when the company has no row for the key yet, so the first situation
    // stored stays: a key kept as CANCELADA and later reported as denied keeps CANCELADA. A row
    // count above 0 means this call learnt it first.
    const bool nova = guarda.rowsAffected() > 0;
    Checkpoint::reach(QStringLiteral("distribuicao.chave.guardada"));
    // A purchase already marked is not updated again.
    if (temCompra && !ja) {
        // COMPRAS_CANCELADA_MARCA marks its open payables in this transaction.
        Query u(aConexao, QStringLiteral("UPDATE COMPRAS SET CANCELADA_FORNECEDOR = 'SIM' WHERE CODIGO = :C"));
        u.param(QStringLiteral("C")).setInteger(codigo);
        u.execute();
    }
    // The mark, the kept key and the purchase's update commit together before any text is built.
    t.commit();
    if (temCompra)
        return TBaixaEntradaNFe::MensagemCancelada(nota, chave, baixada);
    // Logged once, when first learnt; the import of the key tells the user.
    if (aGuardada && nova)
        *aGuardada = MensagemChaveSemCompra(chave, aDenegada);
    return {};
}

// The text logged the first time a cancelled or denied key with no purchase is kept.
QString TDistribuicaoEntradaNFe::MensagemChaveSemCompra(const QString& aChave, bool aDenegada)
{
    return QStringLiteral("A NF-e de chave %1 foi %2 e ainda não foi importada: quando for importada, "
                          "a compra fica marcada e não é baixada no estoque, e as suas contas a pagar não são pagas.")
        .arg(aChave, aDenegada ? QStringLiteral("denegada pela SEFAZ") : QStringLiteral("cancelada pelo fornecedor"));
}

// The reply's documents are handled in order; the first document that fails stops the batch before
// the NSU is stored, so the next query asks for the same batch and calls what this one already
// committed duplicates.
void TDistribuicaoEntradaNFe::DistrDFePorUltNSU()
{
    const TDadosEmpresa& empresa = empresaAtiva();
    (void)TConfiguracaoFiscal::ExigirAmbiente(empresa);
    // The company's row as stored, never the copy read at login: a terminal logged in earlier
    // asks from where the last query left it.
    QString ultNSU = LerUltNSU(FConexao, empresa.EMPRESA);
    // With nothing stored, the service is asked from the start with "000".
    if (ultNSU.isEmpty())
        ultNSU = QStringLiteral("000");
    (void)FNFe.DistribuicaoDFePorUltNSU(empresa.END_IDUF, empresa.CNPJ, ultNSU);
    const TRetDistDFeInt& r = FNFe.WebServices().DistribuicaoDFe().retDistDFeInt();

    // Status 137, or a last NSU equal to the maximum, only adds a notice to the log; the documents
    // of the reply are still handled below.
    if (r.cStat == 137 || r.ultNSU == r.maxNSU) {
        Logar(r.cStat == 137 ? QStringLiteral("Atenção...: Não existem mais registros disponíveis.")
                             : QStringLiteral("Atenção...: Este é o último lote de registros disponíveis para distribuição."));
        Logar(QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta."));
        Logar(QStringLiteral(" "));
    }
    Logar(QStringLiteral("Qtde Documentos Retornados: ") + QString::number(r.docZip.Count()));
    Logar(QStringLiteral("Status....: ") + QString::number(r.cStat));
    Logar(QStringLiteral("Motivo....: ") + r.xMotivo);
    Logar(QStringLiteral("Último NSU: ") + r.ultNSU);
    Logar(QStringLiteral("Máximo NSU: ") + r.maxNSU);
    Logar(QString());
    Logar(QStringLiteral("Documentos Retornados:"));

    QStringList duplicadas, avisos;
    // The kept-key text goes only to the log; a purchase's text is logged and collected once per
    // distinct text for the end of the batch.
    auto cancelada = [&](const QString& aChave, bool aDenegada = false) {
        QString guardada;
        const QString texto = MarcarCancelada(FConexao, empresa.EMPRESA, aChave, aDenegada, &guardada);
        if (!guardada.isEmpty())
            Logar(guardada);
        if (texto.isEmpty())
            return;
        Logar(texto);
        if (!avisos.contains(texto))
            avisos.append(texto);
    };
    // While the flag is set, ImportarXMLBaixado leaves duplicates and import notices to the batch.
    // The guard's destructor clears it on every exit, a raise included, so a later single import
    // tells its own notices again.
    FEmLote = true;
    struct TFimLote
    {
        bool& emLote;
        ~TFimLote() { emLote = false; }
    } fimLote{FEmLote};
    // The notices of what the batch already committed, shown whether it ends or stops.
    auto avisar = [&] {
        if (!duplicadas.isEmpty())
            Avisar(duplicadas.size() == 1 ? QString::fromUtf8(MsgJaImportada)
                                          : QStringLiteral("%1 notas fiscais deste lote já foram importadas:\r\n%2")
                                                .arg(duplicadas.size())
                                                .arg(duplicadas.join(QStringLiteral("\r\n"))));
        for (const QString& a : std::as_const(avisos))
            Avisar(a);
    };
    // The step in progress, named in the error if the batch stops.
    QString onde;
    try {
        for (int i = 0; i < r.docZip.Count(); ++i) {
            const TdocZipCollectionItem& d = r.docZip[i];
            const QString n = QString::number(i + 1) + QStringLiteral(" NSU: ") + d.NSU;
            onde = QStringLiteral("no documento NSU %1 (%2 de %3)").arg(d.NSU).arg(i + 1).arg(r.docZip.Count());
            switch (d.schema) {
            case TSchemaDFe::schresNFe:
                Logar(n + QStringLiteral(" (Resumo Nota) Chave: ") + d.resDFe.chDFe);
                if (const auto c = CancelamentoDoDocumento(d))
                    cancelada(c->chave, c->denegada);
                break;
            case TSchemaDFe::schresEvento:
                Logar(n + QStringLiteral(" (Resumo Evento) Chave: ") + d.resEvento.chDFe);
                if (const auto c = CancelamentoDoDocumento(d))
                    cancelada(c->chave, c->denegada);
                break;
            case TSchemaDFe::schprocNFe: {
                // Read where the engine filed it.
                const TResultadoImportacao imp = ImportarXMLBaixado(d.NomeArq);
                if (imp.Situacao == TSituacaoImportacao::Duplicada)
                    duplicadas.append(d.resDFe.chDFe);
                if (imp.Importou && !imp.Aviso.isEmpty())
                    avisos.append(imp.Aviso);
                // A document the checks refuse stays refused: it is logged, told in the batch's
                // notice (the NSU moves past it: no later query brings it again), and the batch
                // goes on. A document the service hands the company as carrier or reader only is
                // no purchase of the shop's and is only logged.
                if (imp.Situacao == TSituacaoImportacao::Recusada) {
                    Logar(n + QStringLiteral(" (Nota Completa) Chave: ") + d.resDFe.chDFe
                          + QStringLiteral(" não importada: ") + imp.Mensagem);
                    // A refusal whose text names the company as not the addressee is left out of
                    // the batch's notices.
                    if (!imp.Mensagem.contains(QString::fromUtf8(TImportacaoNFeEntrada::MsgNaoDestinatario)))
                        avisos.append(MensagemRecusadaNoLote(d.NSU, imp.Mensagem));
                }
                // Anything else stops the query before the NSU is stored: the batch comes again.
                if (imp.Situacao == TSituacaoImportacao::Falhou)
                    throw InvalidOperationError(QStringLiteral("Documento NSU %1, chave %2, não importado: %3")
                                                    .arg(d.NSU, d.resDFe.chDFe, imp.Mensagem));
                break;
            }
            case TSchemaDFe::schprocEventoNFe:
                Logar(n + QStringLiteral(" (Evento Completo) ID: ") + d.procEvento.Id);
                if (const auto c = CancelamentoDoDocumento(d))
                    cancelada(c->chave, c->denegada);
                break;
            default:
                break;
            }
        }
        // Stored under the company's lock, never backwards; a failure stops the query here
        // (raised), and the next one asks for the same batch.
        onde = QStringLiteral("ao gravar o último NSU %1").arg(r.ultNSU.trimmed());
        // A reply without a last NSU stores nothing.
        if (!r.ultNSU.trimmed().isEmpty())
            (void)AvancarUltNSU(FConexao, empresa.EMPRESA, r.ultNSU);
    } catch (const std::exception& e) {
        // What was committed before the stop is told now: the next query calls it a duplicate.
        avisar();
        // The notices of what committed are shown before the raise, and the stop is raised again
        // with the step and the error's text.
        throw InvalidOperationError(MensagemLoteParado(onde, TClassificacaoErro::Mensagem(e)));
    }
    // Reached only when every document and the NSU were handled.
    avisar();
}

// The notice of a document the checks refused in a batch, with its NSU trimmed.
QString TDistribuicaoEntradaNFe::MensagemRecusadaNoLote(const QString& aNSU, const QString& aMotivo)
{
    return QStringLiteral("Documento NSU %1 não importado: %2").arg(aNSU.trimmed(), aMotivo);
}

// The text raised when a batch stops, naming where and why.
QString TDistribuicaoEntradaNFe::MensagemLoteParado(const QString& aOnde, const QString& aErro)
{
    return QStringLiteral("A consulta parou %1: %2\r\nOs documentos anteriores do lote já foram gravados (avisos "
                          "acima); os seguintes virão de novo na próxima consulta.")
        .arg(aOnde, aErro);
}

// Each early exit shows a notice and returns without querying. A reply is looked at document by
// document; the first full invoice either ends the method (imported, duplicate or refused by the
// user) or, when its import fails, lets the loop go on to the next document.
void TDistribuicaoEntradaNFe::DistrDFePorChave(const QString& aChave)
{
    if (!empresaAtiva().NFeConfigurada()) {
        Avisar(TConfiguracaoFiscal::MensagemSemAmbiente());
        return;
    }
    const QString chave = aChave.trimmed();
    // The length is checked on the trimmed key before its check digit is.
    if (chave.size() != 44) {
        Avisar(QString::fromUtf8(MsgChaveTamanho));
        return;
    }
    if (!ValidarChaveAcesso(chave)) {
        Avisar(QString::fromUtf8(MsgChaveInvalida));
        return;
    }
    const TDadosEmpresa& empresa = empresaAtiva();
    TArquivosConfNFe& arquivos = FNFe.Configuracoes().Arquivos();
    const QString salvar = arquivos.PathSalvar();
    const QString temporaria = PastaTemporaria();
    // The engine's request and reply files go to the temporary folder for this query only; the
    // guard below puts the previous save folder back and removes those files on every exit, a
    // raise included.
    arquivos.setPathSalvar(temporaria);
    // The save folder comes back and the request and reply files go, whatever happens.
    struct TRestaurar
    {
        TArquivosConfNFe& arquivos;
        QString salvar;
        QString temporaria;
        ~TRestaurar()
        {
            arquivos.setPathSalvar(salvar);
            LimparArquivosDistribuicao(temporaria);
        }
    } restaurar{arquivos, salvar, temporaria};

    Logar(QStringLiteral("Tentando baixar XML via Distribuição DFe..."));
    try {
        (void)FNFe.DistribuicaoDFePorChaveNFe(empresa.END_IDUF, empresa.CNPJ, chave);
    } catch (const std::exception& e) {
        Avisar(QStringLiteral("Erro: ") + TClassificacaoErro::Mensagem(e));
        return;
    }
    const TRetDistDFeInt& r = FNFe.WebServices().DistribuicaoDFe().retDistDFeInt();
    if (r.docZip.Count() == 0) {
        Avisar(QStringLiteral("Nenhum documento encontrado para esta chave."));
        return;
    }
    bool contouCancelamento = false;
    for (int i = 0; i < r.docZip.Count(); ++i) {
        const TdocZipCollectionItem& d = r.docZip[i];
        const QString tamanho = QString::number(d.XML.size());
        Logar(QStringLiteral("Documento encontrado - NSU: ") + d.NSU);
        Logar(QStringLiteral("Tamanho XML: ") + tamanho + QStringLiteral(" chars"));
        // A full invoice is recognised by its root tag in the text, before any cancellation check.
        if (d.XML.contains(QStringLiteral("<nfeProc")) || d.XML.contains(QStringLiteral("<procNFe"))) {
            Logar(QStringLiteral("XML completo (nfeProc) encontrado!"));
            // With no Confirmar set the answer counts as no, and nothing is imported.
            const bool sim = Confirmar && Confirmar(QStringLiteral("XML completo localizado!\r\nChave: ") + chave
                                                    + QStringLiteral("\r\n") + QStringLiteral("Tamanho: ") + tamanho
                                                    + QStringLiteral(" caracteres") + QStringLiteral("\r\n\r\n")
                                                    + QStringLiteral("Deseja importar este XML para o sistema?"));
            if (!sim) {
                Logar(QStringLiteral("Importação cancelada pelo usuário"));
                Avisar(QStringLiteral("Importação cancelada."));
                return;
            }
            try {
                // Where the engine files a received document, the file the import reads.
                const QString arquivo = d.NomeArq;
                // The engine's file name must end in "/<key>-nfe.xml" for the asked key, so a
                // document of another key is refused before anything is written, and a name that
                // passes also passes ImportarXMLBaixado's check.
                if (!arquivo.endsWith(u'/' + chave + QStringLiteral("-nfe.xml")))
                    throw InvalidOperationError(QStringLiteral("Documento de outra chave: ") + d.resDFe.chDFe);
                // The text as the authority sent it, in UTF-8 as its declaration says.
                const QByteArray bytes = d.XML.toUtf8();
                // QSaveFile writes to a temporary file and replaces the target only on commit, so
                // a short write or a failed commit leaves any earlier file in place and raises.
                QSaveFile f(arquivo);
                if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                    throw InputOutputError(QStringLiteral("Não foi possível gravar ") + arquivo);
                Logar(QStringLiteral("XML salvo em: ") + arquivo);
                // Outside a batch FEmLote is false, so the import's duplicate and notice are shown
                // by ImportarXMLBaixado itself.
                const TResultadoImportacao imp = ImportarXMLBaixado(arquivo);
                // A purchase of a key known cancelled was told by the import's notice (marked,
                // not posted): no success is told over it.
                if (imp.Importou) {
                    if (!imp.Cancelada)
                        Avisar(QStringLiteral("XML importado com sucesso!"));
                    return;
                }
                // A duplicate was told by the import; any other refusal is shown here.
                if (imp.Situacao == TSituacaoImportacao::Duplicada)
                    return;
                Avisar(QStringLiteral("Erro ao importar: ") + imp.Mensagem);
            } catch (const std::exception& e) {
                Avisar(QStringLiteral("Erro ao importar: ") + TClassificacaoErro::Mensagem(e));
            }
        } else if (const std::optional<TCancelamentoDFe> c = CancelamentoDoDocumento(d)) {
            // What the authority says of the key is kept as the query by NSU keeps it: the
            // purchase is marked now, or when the document is imported.
            Logar(QStringLiteral("Cancelamento ou denegação da NF-e encontrado"));
            try {
                QString guardada;
                // A key with no purchase still gets the kept-key text, whether or not it was
                // stored before; a failure is shown and the loop goes on.
                const QString texto = MarcarCancelada(FConexao, empresa.EMPRESA, c->chave, c->denegada, &guardada);
                const QString aviso = texto.isEmpty() ? MensagemChaveSemCompra(c->chave, c->denegada) : texto;
                Logar(aviso);
                Avisar(aviso);
            } catch (const std::exception& e) {
                Avisar(QStringLiteral("Erro ao guardar o cancelamento: ") + TClassificacaoErro::Mensagem(e));
            }
            // The document itself may follow in the same reply; the notice above told the rest.
            contouCancelamento = true;
        } else if (d.XML.contains(QStringLiteral("<resNFe"))) {
            Logar(QStringLiteral("Apenas resumo (resNFe) encontrado - não será importado"));
            Avisar(QStringLiteral("Apenas resumo da NFe localizado!\r\nO resumo não contém dados suficientes para "
                                  "importação.\r\nÉ necessário aguardar a liberação do XML completo."));
        } else {
            Logar(QStringLiteral("Tipo de documento desconhecido"));
            Logar(QStringLiteral("Início do XML: ") + d.XML.left(100));
            Avisar(QStringLiteral("Documento de tipo desconhecido localizado!\r\nNão é possível importar este tipo de "
                                  "documento."));
        }
    }
    // Shown after the loop whenever no document ended the method and no cancellation was handled,
    // including after a failed import or a summary only.
    if (!contouCancelamento)
        Avisar(QString::fromUtf8(MsgSemXmlCompleto));
}
