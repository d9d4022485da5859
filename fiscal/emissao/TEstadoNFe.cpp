/*
 * Reads a sale's NF-e columns from VENDAS, plus whether a reversal waits at the cashier, into a
 * TLeitura, and answers questions about it through TSituacaoVenda's classification. The answers
 * say whether the draft may be changed, whether a key was sent with no answer, whether the sale is
 * closed, and whether it still waits for closing. MotivoSomenteLeitura is the single rule behind
 * editing: an empty text means the draft may change. TravarRascunho applies that rule inside the
 * caller's transaction. It first takes the sale's turn with TEnvioNFeEmCurso::Aguardar and then
 * locks the VENDAS row, so both stay held until that transaction ends.
 */
#include "fiscal/emissao/TEstadoNFe.h"

#include <QRegularExpression>

#include "core/caixa/TOrdemTravas.h"
#include "core/TSituacaoVenda.h"
#include "fiscal/emissao/TEnvioNFeEmCurso.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "platform/db/Query.h"

namespace V = VocabularioVenda;

namespace {

// With travar, WITH LOCK keeps the VENDAS row locked until the caller's transaction ends. A
// missing sale returns a default TLeitura, since only DaLinha sets Existe.
TEstadoNFe::TLeitura LerVenda(Connection& conexao, int venda, bool travar)
{
    Query q(conexao, QStringLiteral("SELECT NUMERO_NOTAFISCAL, STATUS, OPERACAO, NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO, "
                                    "NFE_CHAVEACESSO, NFE_CHAVE_NAO_USADA, NFE_SITUACAOSEFAZ, TIPO_NF, NFE_TRANSMITIDO, "
                                    "NFE_PROTOCOLO_DENEGACAO FROM VENDAS WHERE CODIGO = :CODIGO")
                         + (travar ? QStringLiteral(" WITH LOCK") : QString()));
    q.param(QStringLiteral("CODIGO")).setInteger(venda);
    TOrdemTravas::NomeandoVenda(venda, [&] { q.open(); });
    if (q.isEmpty())
        return {};
    TEstadoNFe::TLeitura l = TEstadoNFe::DaLinha(q);
    q.close();
    // DaLinha's EstornoAguardando is overwritten here, because this query has no
    // ESTORNO_AGUARDANDO_CAIXA column. It becomes true when at least one waiting row exists: a
    // count of 1 gives true, a count of 0 gives false.
    Query estorno(conexao, QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :CODIGO"));
    estorno.param(QStringLiteral("CODIGO")).setInteger(venda);
    estorno.open();
    l.EstornoAguardando = estorno.field(0).asInteger() > 0;
    return l;
}

} // namespace

// An empty result means editable, and a missing sale also yields empty. Callers that must reject a
// missing sale check Existe themselves, as TravarRascunho does.
QString TEstadoNFe::MotivoSomenteLeitura(const TLeitura& v)
{
    // The sale's situation answers, read from every column it is read from: only a situation that
    // takes items and payments (the draft) may be changed, the very rule the database holds its
    // payment rows to. Every other situation is named in its own words.
    using S = TSituacaoVenda::TSituacao;
    if (!v.Existe)
        return {};
    const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(Situacao(v));
    const QString nota = QStringLiteral("A NF-e %1").arg(v.NUMERO_NOTAFISCAL);
    if (r.TomaPagamentos) {
        // Even a draft that takes payments is locked while a sent key has no answer, because
        // changing it could diverge from a document the authority may have authorized.
        if (ChavePendente(v))
            return nota + QStringLiteral(" foi enviada à SEFAZ (chave %1) e a resposta não chegou: a SEFAZ pode tê-la "
                                         "autorizado. Nada pode ser alterado até a SEFAZ ser consultada sobre essa "
                                         "chave: consulte-a na aba \"%2\" da lista de NF-e, por \"Concluir | F6\".")
                              .arg(v.NFE_CHAVEACESSO, AbaDaChavePendente(v.NFE_SITUACAOCODIGO));
        return {};
    }
    QString motivo;
    switch (r.Situacao) {
    case S::Denegada:
    case S::DenegadaEstornoAguardando:
        motivo = QStringLiteral(" foi denegada pela SEFAZ e não pode ser alterada.");
        break;
    case S::CanceladaAutorizada:
    case S::Cancelada:
    case S::CanceladaAutorizadaEstornoAguardando:
    case S::CanceladaEstornoAguardando:
        motivo = QStringLiteral(" está cancelada e não pode ser alterada.");
        break;
    case S::NFeContingenciaAFechar:
    case S::NFeFechadaContingencia:
    case S::NFCeContingencia:
        motivo = QStringLiteral(" foi emitida em contingência e não pode mais ser alterada: use \"Transmitir\" para "
                                "enviá-la à SEFAZ.");
        break;
    case S::NFeAutorizadaAFechar:
        motivo = QStringLiteral(" já foi autorizada pela SEFAZ e não pode mais ser alterada, mas a venda dela não foi "
                                "concluída (pedido, pagamento): conclua-a com \"F3 | Transmitir\"; a NF-e não é "
                                "enviada outra vez.");
        break;
    case S::NFeFechada:
    case S::NFCeAutorizada:
        motivo = QStringLiteral(" já foi autorizada pela SEFAZ e não pode mais ser alterada.");
        break;
    case S::NFeFechadaSemProtocolo:
    case S::Faturada:
        motivo = QStringLiteral(" já foi concluída e não pode mais ser alterada.");
        break;
    case S::Inutilizada:
        motivo = QStringLiteral(" foi inutilizada e não pode ser alterada.");
        break;
    case S::AguardandoSefaz:
        motivo = QStringLiteral(" aguarda a resposta da SEFAZ e não pode mais ser alterada.");
        break;
    case S::Rascunho:
    case S::Aberta:
    case S::NFCeEnviadaSemResposta:
    case S::Outra:
        motivo = QStringLiteral(" não pode ser alterada.");
        break;
    }
    // Every non-editable situation gets the situation's own description on a second line, so the
    // user sees both the reason and the classification.
    return nota + motivo + QStringLiteral("\r\nSituação da venda: \"%1\".").arg(QString::fromUtf8(r.Descricao));
}

bool TEstadoNFe::ChavePendente(const TLeitura& v)
{
    // Only a real key of a normal emission (a voided number's row carries a text in its place; a
    // contingency document is issued already) on a draft still open.
    const QString& chave = v.NFE_CHAVEACESSO;
    // The key must be exactly 44 digits. In the standard NF-e key layout, index 34 is the
    // emission-type digit, and '1' marks normal emission. A key with '9' there, or a shorter or
    // non-numeric text, returns false at once.
    if (chave.size() != 44 || chave.contains(QRegularExpression(QStringLiteral("[^0-9]"))) || chave.at(34) != u'1')
        return false;
    // The draft as its situation reads it: an older version's draft left 'NAO' or blank is one, and
    // a draft the authority denied (its finishing step still waiting, its STATUS unchanged) is not.
    return v.NFE_PROTOCOLOUSO.isEmpty() && chave != v.NFE_CHAVE_NAO_USADA
           && v.NFE_SITUACAOCODIGO != QLatin1String(V::SituacaoCodigo::ContingenciaNFe)
           && Situacao(v) == TSituacaoVenda::TSituacao::Rascunho;
}

QString TEstadoNFe::AbaDaChavePendente(const QString& aSituacaoCodigo)
{
    // The comparison is trimmed. Any other code, empty included, points the user to the "Aberta"
    // tab.
    return aSituacaoCodigo.trimmed() == QLatin1String(V::SituacaoCodigo::DuplicidadeNFe) ? QStringLiteral("Duplicidade")
                                                                                         : QStringLiteral("Aberta");
}

TEstadoNFe::TLeitura TEstadoNFe::Ler(Connection& aConexao, int aVenda)
{
    return LerVenda(aConexao, aVenda, false);
}

// Works on any query that has these columns. Text columns are trimmed, so padded CHAR values
// compare cleanly. ESTORNO_AGUARDANDO_CAIXA is optional, and only "SIM" makes it true.
TEstadoNFe::TLeitura TEstadoNFe::DaLinha(const Query& q)
{
    const auto texto = [&q](const char* coluna) { return q.field(QLatin1String(coluna)).asString().trimmed(); };
    TLeitura l;
    l.Existe = true;
    l.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    l.STATUS = texto("STATUS");
    l.OPERACAO = texto("OPERACAO");
    l.NFE_SITUACAOCODIGO = texto("NFE_SITUACAOCODIGO");
    l.NFE_PROTOCOLOUSO = texto("NFE_PROTOCOLOUSO");
    l.NFE_CHAVEACESSO = texto("NFE_CHAVEACESSO");
    l.NFE_CHAVE_NAO_USADA = texto("NFE_CHAVE_NAO_USADA");
    l.NFE_SITUACAOSEFAZ = texto("NFE_SITUACAOSEFAZ");
    l.TIPO_NF = texto("TIPO_NF");
    l.NFE_TRANSMITIDO = texto("NFE_TRANSMITIDO");
    l.NFE_PROTOCOLO_DENEGACAO = texto("NFE_PROTOCOLO_DENEGACAO");
    const QString estorno = QStringLiteral("ESTORNO_AGUARDANDO_CAIXA");
    l.EstornoAguardando = q.hasField(estorno) && q.field(estorno).asString().trimmed() == u"SIM";
    return l;
}

void TEstadoNFe::TravarRascunho(Connection& aConexao, int aVenda)
{
    // A non-positive id means a sale not yet saved, so there is neither a turn row nor a VENDAS
    // row to hold.
    if (aVenda <= 0)
        return;
    // Aguardar comes first. A request to the authority in course raises ETransmissaoEmCurso before
    // the sale's row is read or locked.
    TEnvioNFeEmCurso::Aguardar(aConexao, aVenda);
    const TLeitura venda = LerVenda(aConexao, aVenda, true);
    if (!venda.Existe)
        throw ENFeSomenteLeitura(QStringLiteral("Venda %1 não encontrada.").arg(aVenda));
    const QString motivo = MotivoSomenteLeitura(venda);
    if (!motivo.isEmpty())
        throw ENFeSomenteLeitura(motivo);
}

// Only these columns feed the classification; the key columns play no part in it.
TSituacaoVenda::TSituacao TEstadoNFe::Situacao(const TLeitura& v)
{
    TSituacaoVenda::TLeitura l;
    l.Existe = v.Existe;
    l.TIPO_NF = v.TIPO_NF;
    l.STATUS = v.STATUS;
    l.OPERACAO = v.OPERACAO;
    l.NFE_TRANSMITIDO = v.NFE_TRANSMITIDO;
    l.NFE_SITUACAOCODIGO = v.NFE_SITUACAOCODIGO;
    l.NFE_PROTOCOLOUSO = v.NFE_PROTOCOLOUSO;
    l.NFE_PROTOCOLO_DENEGACAO = v.NFE_PROTOCOLO_DENEGACAO;
    l.EstornoAguardando = v.EstornoAguardando;
    return TSituacaoVenda::Classificar(l);
}

bool TEstadoNFe::Fechada(const TLeitura& v)
{
    using S = TSituacaoVenda::TSituacao;
    const S s = Situacao(v);
    // The check on Existe keeps a missing sale from counting as closed, whatever Classificar
    // returns for it.
    return v.Existe && (s == S::NFeFechada || s == S::NFeFechadaContingencia || s == S::NFeFechadaSemProtocolo);
}

bool TEstadoNFe::ConclusaoPendente(const TLeitura& v)
{
    // The sale's situation answers, read from every column it is read from: a denial known only
    // by its protocol, or a row that is no NF-e, waits for no closing whatever its status says.
    return v.Existe && TSituacaoVenda::Respostas(Situacao(v)).AguardaFechamento;
}
