/*
 * Carries out the NF-e list's events against the authority (cancellation, correction letter,
 * voiding and situation query) and records their outcome on the sale. Before a send, the sale's
 * XML file is loaded into FFisNFe, replacing what was loaded earlier, and a batch number comes
 * from NumeroLote; the exchanges themselves go through TConversaSefaz. Cancellation has two steps:
 * EnviarCancelamento only talks to the authority and returns a TRegistroCancelamento, which
 * AplicarCancelamento then writes on the row. TextoCancelamentoNaoGravado and
 * TextoEventoNaoGravado describe what remains when a later step fails. Each database write is
 * repeated on conflict and names the sale whose row is held.
 */
#include "fiscal/notafiscal/TEventosNotaFiscal.h"

#include <exception>
#include <mutex>

#include <QFileInfo>

#include "core/TClassificacaoErro.h"
#include "core/TTransicaoVenda.h"
#include "core/TTratamentoErros.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TOrdemTravas.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"

namespace V = VocabularioVenda;

namespace {

// Turns the UTF-8 vocabulary constants into QString for the column values.
QString texto(const char* ATexto)
{
    return QString::fromUtf8(ATexto);
}

} // namespace

// Only references are kept, so the transmitter and the connection must outlive this object.
TEventosNotaFiscal::TEventosNotaFiscal(TFisNFe& AFisNFe, Connection& AConexao) : FFisNFe(AFisNFe), FConexao(AConexao) {}

QString TEventosNotaFiscal::Seis(int ANumero)
{
    // Same padding as the rules file: 7 gives "000007", and longer numbers are kept whole.
    return QStringLiteral("%1").arg(ANumero, 6, 10, QLatin1Char('0'));
}

qint64 TEventosNotaFiscal::NumeroLote()
{
    // Down to the millisecond (15 digits, the most a batch number has), and above every number
    // given before in this program: two events in one minute, or at one instant, never share a
    // batch, so neither's files replace the other's.
    static std::mutex trava;
    static qint64 ultimo = 0;
    bool ok = false;
    // Two digits each for year, month, day, hour, minute and second, then three for milliseconds:
    // 15 digits. If the text does not parse, the value falls to 1, and the step below then lifts
    // it above the last number given.
    qint64 lote = Clock::now().toString(QStringLiteral("yyMMddHHmmsszzz")).toLongLong(&ok);
    if (!ok)
        lote = 1;
    const std::lock_guard<std::mutex> guarda(trava);
    // Two calls in the same millisecond get consecutive numbers; the mutex keeps this true across
    // threads.
    if (lote <= ultimo)
        lote = ultimo + 1;
    ultimo = lote;
    return lote;
}

// Reads the sale's NF-e columns as text, except code, company and number. A code with no row
// returns the document as default-constructed.
TDocumentoNFe TEventosNotaFiscal::LerDocumento(Connection& AConexao, int ACodigo)
{
    Query q(AConexao, QStringLiteral("SELECT CODIGO, EMPRESA, NUMERO_NOTAFISCAL, SERIE, NFE_ARQUIVO, NFE_CHAVEACESSO, "
                                     "NFE_PROTOCOLOUSO, NFE_RECIBO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                                     "NFE_SITUACAOSEFAZ, OPERACAO, STATUS FROM VENDAS WHERE CODIGO = :C"));
    q.param(QStringLiteral("C")).setInteger(ACodigo);
    q.open();
    TDocumentoNFe d;
    if (q.isEmpty())
        return d;
    auto s = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asString(); };
    d.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
    d.EMPRESA = q.field(QStringLiteral("EMPRESA")).asInteger();
    d.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    d.SERIE = s("SERIE");
    d.NFE_ARQUIVO = s("NFE_ARQUIVO");
    d.NFE_CHAVEACESSO = s("NFE_CHAVEACESSO");
    d.NFE_PROTOCOLOUSO = s("NFE_PROTOCOLOUSO");
    d.NFE_RECIBO = s("NFE_RECIBO");
    d.NFE_TRANSMITIDO = s("NFE_TRANSMITIDO");
    d.NFE_SITUACAOCODIGO = s("NFE_SITUACAOCODIGO");
    d.NFE_SITUACAOSEFAZ = s("NFE_SITUACAOSEFAZ");
    d.OPERACAO = s("OPERACAO");
    d.STATUS = s("STATUS");
    return d;
}

void TEventosNotaFiscal::CarregarDocumento(const TDocumentoNFe& ADocumento)
{
    // Cleared first, so after a failed load no earlier document sits at index 0 for the caller to
    // read.
    FFisNFe.NotasFiscais().Clear();
    const QString arquivo = ADocumento.NFE_ARQUIVO.trimmed();
    // An empty path or a missing file raises before any loading, naming the path. The loader's
    // result is ignored; the count decides instead.
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        throw PlatformError(QStringLiteral("Arquivo XML não encontrado: ") + arquivo);
    (void)FFisNFe.NotasFiscais().LoadFromFile(arquivo);
    if (FFisNFe.NotasFiscais().Count() == 0)
        throw PlatformError(QStringLiteral("Erro ao carregar o arquivo XML da NFe!"));
}

TInfEvento& TEventosNotaFiscal::NovoEvento(const TDocumentoNFe& ADocumento, const QString& ACNPJ, TFisTipoEvento ATipo,
                                           qint64& ALote)
{
    CarregarDocumento(ADocumento);
    // Index 0 is the document just loaded.
    const TNFe& nfe = FFisNFe.NotasFiscais()[0].NFe();
    ALote = NumeroLote();
    // Events left from an earlier send are dropped, so the batch carries exactly one new event.
    FFisNFe.EventoNFe().Evento.Clear();
    FFisNFe.EventoNFe().idLote = ALote;
    TInfEvento& e = FFisNFe.EventoNFe().Evento.New().InfEvento;
    e.CNPJ = ACNPJ;
    e.dhEvento = TDateTime::agora();
    e.tpEvento = ATipo;
    // The key comes from the loaded XML's protocol and falls back to the key stored on the sale.
    e.chNFe = nfe.procNFe.chNFe.isEmpty() ? ADocumento.NFE_CHAVEACESSO.trimmed() : nfe.procNFe.chNFe;
    return e;
}

TRegistroCancelamento TEventosNotaFiscal::EnviarCancelamento(const TDocumentoNFe& ADocumento, const QString& ACNPJ,
                                                             const QString& AJustificativa)
{
    // Asked of the sale's situation as stored now: the record asks the same table afterwards.
    if (const QString recusa =
            TConversaSefaz::Recusa(FConexao, ADocumento.CODIGO, TConversaSefaz::TPedido::Cancelamento);
        !recusa.isEmpty())
        throw InvalidOperationError(recusa);
    CarregarDocumento(ADocumento);
    const TNFe& nfe = FFisNFe.NotasFiscais()[0].NFe();
    // Key and protocol both come from the XML when it carries them, otherwise from the stored
    // columns.
    const QString chave = nfe.procNFe.chNFe.isEmpty() ? ADocumento.NFE_CHAVEACESSO.trimmed() : nfe.procNFe.chNFe;
    const QString protocolo = nfe.procNFe.nProt.isEmpty() ? ADocumento.NFE_PROTOCOLOUSO.trimmed() : nfe.procNFe.nProt;
    const TConversaSefaz::TCancelamento c =
        TConversaSefaz::Cancelar(FFisNFe, chave, protocolo, ACNPJ, AJustificativa, NumeroLote(),
                                 QStringLiteral("a nota fiscal eletrônica"), QStringLiteral("\"Cancelar | F4\""));
    // An event that was not registered raises the conversation's failure text. A registered one
    // returns its code, protocol, reason, processed XML and any file-saving failure, for
    // AplicarCancelamento to write.
    if (!c.Registrado)
        throw PlatformError(c.Falha);
    return {c.cStat, c.nProt, c.xMotivo, c.Xml, c.FalhaArquivo};
}

QString TEventosNotaFiscal::TextoEventoNaoGravado(int ANumero, const TRegistroCancelamento& ARegistro)
{
    // The closing sentence depends on whether the reply brought the processed event: without it,
    // the cancellation is on the sale but there is no event file.
    return TConversaSefaz::TextoArquivoNaoGravado(
        QStringLiteral("o cancelamento da NF-e %1 (protocolo %2)").arg(Seis(ANumero), ARegistro.nProt),
        ARegistro.FalhaArquivo,
        // The sale reads cancelled now: no key of the list sends its cancellation again.
        ARegistro.Xml.isEmpty()
            ? QStringLiteral("A resposta não trouxe o evento processado: o cancelamento está gravado na venda, sem o "
                             "arquivo do evento.")
            : QStringLiteral("O evento processado foi guardado na venda: \"Email | F9\" o envia com a nota "
                             "cancelada."));
}

QString TEventosNotaFiscal::TextoCancelamentoNaoGravado(Connection& AConexao, int ACodigo, int ANumero,
                                                       const TRegistroCancelamento& ARegistro, const QString& AFalha)
{
    const QString registrado = QStringLiteral("A SEFAZ registrou o cancelamento da NF-e %1 (protocolo %2)")
                                   .arg(Seis(ANumero), ARegistro.nProt);
    TSituacaoVenda::TLeitura leitura;
    try {
        // A failed read is logged, and the default reading carries on into the tests below, so a
        // message is still returned.
        leitura = TSituacaoVenda::Ler(AConexao, ACodigo);
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("TEventosNotaFiscal: situação da venda %1 não lida").arg(ACodigo));
    }
    const TSituacaoVenda::TRespostas& situacao = TSituacaoVenda::Respostas(leitura);
    // There are three outcomes. If the sale is already closed as cancelled, what failed is what
    // follows the cancellation, plus whatever still waits. If it is not recorded but its situation
    // accepts cancellation, the advice is to use F4 again. Otherwise the text names the situation,
    // and says no key of the list records the cancellation.
    if (leitura.Existe && situacao.Encerrada && situacao.Documento == TSituacaoVenda::TDocumento::Cancelado) {
        const QString restante = TCancelamentoRegistrado::TextoRestante(ACodigo, true);
        return registrado + QStringLiteral(" e ele está gravado nesta venda, mas o que o segue falhou: %1").arg(AFalha)
            + (restante.isEmpty() ? QString() : QStringLiteral("\r\n") + restante);
    }
    const QString base = registrado + QStringLiteral(", mas ele não pôde ser gravado nesta venda: %1\r\n").arg(AFalha);
    if (leitura.Existe && TConversaSefaz::Recusa(ACodigo, situacao, TConversaSefaz::TPedido::Cancelamento).isEmpty())
        return base + QStringLiteral("Use \"Cancelar | F4\" de novo nesta NF-e: a SEFAZ é consultada e o cancelamento é "
                                     "gravado, sem novo evento.");
    return base + QStringLiteral("A venda está na situação \"%1\", que não aceita o cancelamento: nenhuma tecla desta lista "
                                 "o grava.")
                      .arg(QString::fromUtf8(situacao.Descricao));
}

bool TEventosNotaFiscal::AplicarCancelamento(int ACodigo, const TRegistroCancelamento& ARegistro,
                                             const TAutorCancelamento& AAutor, TCancelamentoRegistrado::TFinal* AFinal)
{
    // Writes through the shared connection of dmConexao, not the FConexao given to the
    // constructor.
    Connection& conexao = dmConexao->DBConexao;
    bool registrou = false;
    // Two terminals may record the same cancellation: the second waits for the first's commit,
    // sees the conflict, reads the row again and finds it cancelled. A row still held after the wait
    // is told, naming the sale, and nothing is written.
    (void)retryOnConflict(conexao, [&] {
        return TOrdemTravas::Nomeando(QStringLiteral("a venda %1").arg(ACodigo), [&] {
            // Reset on every retry, so an interrupted run cannot leave it true.
            registrou = false;
            TransactionGuard guarda(conexao);
            // Every mark of a cancelled NF-e in one write, and what the closing's procedure writes on
            // a cancelled sale, under the row's lock and only as the sale's situation lets it be
            // cancelled (TTransicaoVenda).
            TTransicaoVenda::TEscrita escrita;
            escrita.Operacao = TTransicaoVenda::TOperacao::Cancelamento;
            // Columns with an empty value and a third member are written as that SQL text (zero,
            // CURRENT_TIMESTAMP) rather than as bound values. The reason is cut to 255 characters.
            escrita.Colunas = {{QStringLiteral("OPERACAO"), texto(V::Operacao::CANCELADO), {}},
                               {QStringLiteral("STATUS"), texto(V::Operacao::CANCELADO), {}},
                               {QStringLiteral("CANCELAMENTO_DATA"), QVariant::fromValue(TDateTime::agora()), {}},
                               {QStringLiteral("CANCELAMENTO_USUARIO"), AAutor.Usuario, {}},
                               {QStringLiteral("CANCELAMENTO_CODIGORETORNO"), ARegistro.cStat, {}},
                               {QStringLiteral("CANCELAMENTO_PROTOCOLO"), ARegistro.nProt, {}},
                               {QStringLiteral("CANCELAMENTO_SITUACAO"), ARegistro.xMotivo.left(255), {}},
                               {QStringLiteral("NFE_SITUACAOSEFAZ"), texto(V::SituacaoSefaz::CanceladaNaSefaz), {}},
                               {QStringLiteral("NFE_SITUACAOCODIGO"), texto(V::SituacaoCodigo::Cancelada), {}},
                               {QStringLiteral("NFE_NFECANCELADA"), texto(V::Sim), {}},
                               // The authority held it authorised: an older row closed by its code
                               // alone (no protocol, not marked sent) reads as cancelled after its
                               // authorisation only with this mark, the move the table allows.
                               {QStringLiteral("NFE_TRANSMITIDO"), texto(V::Sim), {}},
                               {QStringLiteral("ID_PLANO_CONTAS"), AAutor.PlanoContasCancelada, {}},
                               {QStringLiteral("NFE_APROVADA"), texto(V::Nao), {}},
                               {QStringLiteral("VLR_RECEBIDO"), {}, QStringLiteral("0")},
                               {QStringLiteral("VLR_CAIXA"), {}, QStringLiteral("0")},
                               {QStringLiteral("DATA_ATUALIZACAO"), {}, QStringLiteral("CURRENT_TIMESTAMP")}};
            // An empty event XML adds no column to the write.
            if (!ARegistro.Xml.isEmpty())
                escrita.Colunas.append({QStringLiteral("CANCELAMENTO_XML"), ARegistro.Xml, {}});
            // A row already cancelled fails this condition: Escrever returns false and the
            // transaction ends without a commit, with registrou left false.
            escrita.Condicao = QStringLiteral("COALESCE(NFE_SITUACAOCODIGO, '') <> :CODIGO_CANCELADA");
            escrita.Parametros = {{QStringLiteral("CODIGO_CANCELADA"), texto(V::SituacaoCodigo::Cancelada)}};
            if (!TTransicaoVenda::Escrever(conexao, ACodigo, escrita))
                return true;
            // Waits for the cancellation's completion inside the same transaction, before the
            // checkpoint and the commit.
            TCancelamentoRegistrado::AguardarConclusao(conexao, ACodigo);
            Checkpoint::reach(QString::fromLatin1(PassoVenda));
            guarda.commit();
            registrou = true;
            return true;
        });
    });
    // Recorded now or before: what follows it, or what of it still waits.
    Checkpoint::reach(QString::fromLatin1(PassoRegistrado));
    // Finishing runs when this call wrote the row, or when an earlier recording is still pending.
    // Its result is handed back only through a non-null AFinal. The return value tells only
    // whether this call wrote.
    if (registrou || TCancelamentoRegistrado::Pendente(ACodigo)) {
        const TCancelamentoRegistrado::TFinal final = TCancelamentoRegistrado::Finalizar(ACodigo, true);
        if (AFinal)
            *AFinal = final;
    }
    return registrou;
}

int TEventosNotaFiscal::ProximaSequenciaCCe(const QString& AChave)
{
    // The next sequence is asked of the authority for this key, not read from the sale's mark.
    return TConversaSefaz::ProximaSequenciaCCe(FFisNFe, AChave);
}

void TEventosNotaFiscal::EnviarCCe(const TDocumentoNFe& ADocumento, const QString& ACNPJ, const QString& ATexto,
                                   int ASequencia)
{
    qint64 lote = 0;
    // Refused before loading the XML or taking a batch number, so a refusal sends nothing.
    if (const QString recusa =
            TConversaSefaz::Recusa(FConexao, ADocumento.CODIGO, TConversaSefaz::TPedido::CartaCorrecao);
        !recusa.isEmpty())
        throw InvalidOperationError(recusa);
    TInfEvento& e = NovoEvento(ADocumento, ACNPJ, TFisTipoEvento::teCCe, lote);
    e.nSeqEvento = ASequencia;
    // The text sent is the normalised one-line form, the same one the dialog counted.
    e.detEvento.xCorrecao = RegrasEventosNFe::TextoCCe(ATexto);
    const TConversaSefaz::TCarta r = TConversaSefaz::EnviarCCe(FFisNFe, lote);
    // A letter that was not registered is logged as information with the authority's reason, then
    // raised with its code and reason; nothing is written on the sale.
    if (!r.Registrada) {
        TTratamentoErros::LogarErro(QStringLiteral("Nota Fiscal | Carta de Correção\r\nNão foi possível enviar Carta de Correção "
                                                   "para NF-e ") +
                                        Seis(ADocumento.NUMERO_NOTAFISCAL) + QStringLiteral("\r\n\r\n") +
                                        QStringLiteral("O servidor da SEFAZ retornou a seguinte mensagem: ") +
                                        QStringLiteral("\r\n") + r.xMotivo,
                                    TTipoErro::teInfo);
        throw PlatformError(QStringLiteral("Ocorreu o seguinte erro ao enviar a correção da nota fiscal eletrônica:\r\n"
                                           "Código: %1\r\nMotivo: %2")
                                .arg(r.cStat)
                                .arg(r.xMotivo));
    }
    // The authority registered the letter: its mark is written alone, once (later letters find it
    // already there), a row another terminal holds waited for. The letter itself is the
    // authority's: its sequence is asked of the authority, never of the mark.
    try {
        (void)retryOnConflict(FConexao, [&] {
            // The mark is appended only while the column does not already contain it, so a second
            // letter updates no row. The result is cut to 255 characters, and a NULL column starts
            // from empty.
            Query u(FConexao, QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOSEFAZ = LEFT(COALESCE(NFE_SITUACAOSEFAZ, '') || "
                                             ":MARCA, 255) WHERE CODIGO = :C AND POSITION(:MARCA IN "
                                             "COALESCE(NFE_SITUACAOSEFAZ, '')) = 0"));
            u.param(QStringLiteral("MARCA")).setString(QStringLiteral(" [Carta de Correção Enviada]"));
            u.param(QStringLiteral("C")).setInteger(ADocumento.CODIGO);
            TOrdemTravas::NomeandoVenda(ADocumento.CODIGO, [&] { u.execute(); });
            return true;
        });
    } catch (const std::exception& falha) {
        // The letter stays registered at the authority. The raised text gives its sequence, the
        // number and protocol, and the classified database error.
        throw PlatformError(QStringLiteral("A SEFAZ registrou a Carta de Correção %1 da NF-e %2 (protocolo %3), mas a "
                                           "marca \"Carta de Correção Enviada\" não foi gravada na nota: %4")
                                .arg(ASequencia)
                                .arg(Seis(ADocumento.NUMERO_NOTAFISCAL), r.nProt, TClassificacaoErro::Mensagem(falha)));
    }
}

TConversaSefaz::TInutilizacao TEventosNotaFiscal::InutilizarFaixa(int AEmpresa, const QString& ACNPJ,
                                                                  const QString& AJustificativa, int AAno, int ASerie,
                                                                  int ANumInicial, int ANumFinal)
{
    // All checks, including the used-number and not-yet-issued tests under the numbering lock, run
    // before anything is sent; a refusal is raised with its message.
    const RegrasEventosNFe::TFalhaInutilizacao recusa =
        RegrasEventosNFe::ConferirInutilizacao(FConexao, AEmpresa, {AAno, ASerie, ANumInicial, ANumFinal, AJustificativa});
    if (!recusa.Mensagem.isEmpty())
        throw InvalidOperationError(recusa.Mensagem);
    // The one conversation voids and records, as the NFC-e list's voiding does: the range on 102;
    // a number alone answered 563 (voided there before, its record here lost) recorded too. Each
    // in a transaction of its own, a numbering another terminal holds waited for.
    TConversaSefaz::TRegistroInutilizacao registro;
    registro.Aba = QStringLiteral("Inutilizada");
    // Called back for a range the authority voided; each call records the range, repeated on
    // conflict.
    registro.Faixa = [&](int AInicial, int AFinal, const QString& AProtocolo) {
        (void)retryOnConflict(FConexao, [&] {
            RegrasEventosNFe::RegistrarInutilizacao(FConexao, AEmpresa, ASerie, AInicial, AFinal, AProtocolo);
            return true;
        });
    };
    // Called back for a single number answered as already voided. It returns false, with nothing
    // written, when a sale of the company carries that number.
    registro.Numero = [&](int ANumero, const QString& AProtocolo) {
        return retryOnConflict(FConexao, [&] {
            return RegrasEventosNFe::RegistrarJaInutilizado(FConexao, AEmpresa, ASerie, ANumero, AProtocolo);
        });
    };
    return TConversaSefaz::Inutilizar(FFisNFe, ACNPJ, AJustificativa, AAno, 55, ASerie, ANumInicial, ANumFinal, registro);
}

QStringList TEventosNotaFiscal::ConsultarSituacao(const TDocumentoNFe& ADocumento)
{
    // Loads the sale's XML first, so the query is about the document on file; the lines returned
    // come under the given heading.
    CarregarDocumento(ADocumento);
    return TConversaSefaz::Situacao(FFisNFe, QStringLiteral("SITUAÇÃO DA NOTA FICAL NA SEFAZ:"));
}
