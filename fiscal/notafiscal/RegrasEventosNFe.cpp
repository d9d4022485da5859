/*
 * Checks what the NF-e event dialogs may send, and records the numbers the authority voided. The
 * cancellation and correction-letter checks read only the text. TextoCCe produces the one-line
 * form that both the counter and the validation measure, and ProximaSequenciaCCe reads a situation
 * reply. Voiding first runs the six field tests in ValidarInutilizacao. Then conferirFaixa runs
 * inside a transaction that holds the company's NF-e numbering lock, repeated on conflict.
 * NumeracaoLivre is the used-number query shared by that check and by RegistrarJaInutilizado.
 * RegistrarInutilizacao writes the voided numbers once the authority has answered.
 */
#include "fiscal/notafiscal/RegrasEventosNFe.h"

#include <exception>
#include <optional>

#include "core/TClassificacaoErro.h"
#include "core/TNumeracaoNFe.h"
#include "core/TSerieFiscal.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"

namespace RegrasEventosNFe {

namespace {

namespace V = VocabularioVenda;

// Zero-pads to at least six digits: 42 becomes "000042". A longer number such as 1234567 is left
// whole, since the width is only a minimum.
QString seis(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The text of the error box for a check that could not run: a fixed heading, the classified
// error's message, and advice about the database connection.
QString MensagemErroValidacao(const std::exception& e)
{
    return QStringLiteral("❌ ERRO AO VALIDAR NUMERAÇÃO\r\n\r\nNão foi possível verificar se a numeração está "
                          "disponível.\r\n\r\nErro: ") +
           TClassificacaoErro::Mensagem(e) + QStringLiteral("\r\n\r\nVerifique a conexão com o banco de dados.");
}

} // namespace

QString ValidarJustificativaCancelamento(const QString& ATexto)
{
    // Spaces and line breaks at either end do not count. "Cliente desistiu" has 16 characters and
    // passes; one character fewer is refused.
    if (ATexto.trimmed().size() >= MinimoCancelamento)
        return {};
    return QStringLiteral("Escreva uma justificativa válida para o cancelamento da Nota Fiscal.\r\n\r\n"
                          "O minimo é 16 caracteres.");
}

QString TextoCCe(const QString& ATexto)
{
    QString t = ATexto;
    // A Windows line break is replaced before the lone \r and \n, so it becomes one space rather
    // than two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    t = t.trimmed();
    // This single pass turns each run of two spaces into one, so three spaces become two.
    // "a\r\n\r\nb" first becomes "a  b" and then "a b".
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t;
}

TContadorCCe ContadorCCe(const QString& ATexto)
{
    // Counts the normalised text, so line breaks and outer spaces count as they will be sent.
    const int n = int(TextoCCe(ATexto).size());
    // There are three bands. Under 15 characters is red with the shortfall: 10 characters read
    // "Caracteres: 10/1000 (mínimo 15 - faltam 5)". From 15 to 999 is green. At 1000 or more the
    // caption turns dark red.
    if (n < MinimoCCe)
        return {QStringLiteral("Caracteres: %1/%2 (mínimo %3 - faltam %4)").arg(n).arg(MaximoCCe).arg(MinimoCCe).arg(MinimoCCe - n),
                QColor(Qt::red)};
    if (n < MaximoCCe)
        return {QStringLiteral("Caracteres: %1/%2 (OK)").arg(n).arg(MaximoCCe), QColor(Qt::darkGreen)};
    return {QStringLiteral("Caracteres: %1/%2 (LIMITE ATINGIDO)").arg(n).arg(MaximoCCe), QColor(0x80, 0, 0)};
}

QString ValidarMotivoCCe(const QString& ATexto)
{
    // trimmed() also strips line breaks, so a text made only of line breaks gets the "obrigatório"
    // message. The length tests that follow use the normalised count, the upper bound first.
    // Exactly 1000 characters passes, even though the counter already reads "LIMITE ATINGIDO".
    if (ATexto.trimmed().isEmpty())
        return QStringLiteral("É obrigatório informar o motivo da Carta de Correção!");
    const int n = int(TextoCCe(ATexto).size());
    if (n > MaximoCCe)
        return QStringLiteral("O motivo não pode ter mais de %1 caracteres!\r\nAtualmente: %2 caracteres").arg(MaximoCCe).arg(n);
    if (n < MinimoCCe)
        return QStringLiteral("O motivo deve ter no mínimo %1 caracteres!\r\nAtualmente: %2 caracteres (faltam %3)")
            .arg(MinimoCCe)
            .arg(n)
            .arg(MinimoCCe - n);
    return {};
}

bool AceitaCaractereCCe(QChar AChar)
{
    // What the event's schema lets xCorrecao carry ("[ -ÿ]"): printable ASCII and printable
    // Latin-1, the ordinals º and ª and the degree sign ° among them; not the C1 controls.
    const char16_t c = AChar.unicode();
    // Codes 8 and 13 are let through for backspace and Enter. DEL (0x7F), the range 0x80 to 0x9F,
    // and anything above U+00FF (for example U+20AC) are refused.
    return c == 8 || c == 13 || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
}

int ProximaSequenciaCCe(const TRetEventoNFeCollection& AEventos)
{
    // The highest sequence is taken from two places. The event's own data counts whenever its type
    // is a correction letter. A reply entry counts only with cStat 135 or 136. Registered
    // sequences 1 and 3 give 4.
    int maior = 0;
    for (int i = 0; i < AEventos.Count(); ++i) {
        const TRetEventoNFe& r = AEventos[i].RetEventoNFe;
        if (r.InfEvento.tpEvento == TFisTipoEvento::teCCe)
            maior = std::max(maior, r.InfEvento.nSeqEvento);
        for (int j = 0; j < r.retEvento.Count(); ++j) {
            const TRetInfEvento& ret = r.retEvento[j].RetInfEvento;
            if (ret.tpEvento == TFisTipoEvento::teCCe && (ret.cStat == 135 || ret.cStat == 136))
                maior = std::max(maior, ret.nSeqEvento);
        }
    }
    return maior + 1;
}

TFalhaInutilizacao ValidarInutilizacao(const TPedidoInutilizacao& p)
{
    using C = TCampoInutilizacao;
    // Tests run in a fixed order and the first failure is returned along with the field to focus.
    // Only the reason failure is an error box; the rest are warnings. A range of 50 to 40 is
    // refused with focus on the initial number. Years 2010 and 2050 are both accepted.
    const int n = int(p.Justificativa.trimmed().size());
    if (n < 15)
        return {QStringLiteral("JUSTIFICATIVA INVÁLIDA!\r\n\r\nA justificativa deve ter no mínimo 15 caracteres.\r\n\r\n"
                               "Caracteres informados: %1\r\nCaracteres necessários: 15")
                    .arg(n),
                true, C::Justificativa};
    if (p.NumeroInicial <= 0)
        return {QStringLiteral("Número inicial deve ser maior que zero!"), false, C::NumeroInicial};
    if (p.NumeroFinal <= 0)
        return {QStringLiteral("Número final deve ser maior que zero!"), false, C::NumeroFinal};
    if (p.NumeroFinal < p.NumeroInicial)
        return {QStringLiteral("NUMERAÇÃO INVÁLIDA!\r\n\r\nNúmero inicial não pode ser maior que o número final!\r\n\r\n"
                               "Número inicial: %1\r\nNúmero final: %2")
                    .arg(p.NumeroInicial)
                    .arg(p.NumeroFinal),
                false, C::NumeroInicial};
    if (p.Serie <= 0)
        return {QStringLiteral("Série deve ser maior que zero!"), false, C::Serie};
    if (p.Ano < 2010 || p.Ano > 2050)
        return {QStringLiteral("Ano deve estar entre 2010 e 2050!"), false, C::Ano};
    return {};
}

namespace {

// The used-number check itself: the database's errors raise.
bool NumeracaoLivre(Connection& AConexao, int AEmpresa, int ASerie, int ANumInicial, int ANumFinal, QString& AMensagem)
{
    // Cleared first, so a free range returns true with an empty text.
    AMensagem.clear();
    // The series is text in the sale row; a document of series "001" is series 1 too. A
    // cancelled document used its number as much as an authorised one: the authority voids
    // only numbers never used.
    Query q(AConexao,
            QStringLiteral("SELECT NUMERO_NOTAFISCAL, SERIE, CODIGO, EMISSAO, NFE_CHAVEACESSO, STATUS FROM VENDAS "
                           "WHERE EMPRESA = :EMPRESA AND TIPO_NF = :TIPO AND NUMERO_NOTAFISCAL IS NOT NULL "
                           "AND NUMERO_NOTAFISCAL BETWEEN :INICIAL AND :FINAL "
                           "AND COALESCE(NFE_SITUACAOCODIGO, '') <> :INUTILIZADA AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(" ORDER BY NUMERO_NOTAFISCAL"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("SERIE")).setInteger(ASerie);
    // Only NF-e rows of the company are searched, so another document type using the same number
    // does not block the range.
    q.param(QStringLiteral("TIPO")).setString(QString::fromUtf8(VocabularioVenda::TipoNF::NFE));
    q.param(QStringLiteral("INICIAL")).setInteger(ANumInicial);
    q.param(QStringLiteral("FINAL")).setInteger(ANumFinal);
    // The voiding's own rows: the authority answers a number voided before.
    q.param(QStringLiteral("INUTILIZADA")).setString(QString::fromUtf8(V::SituacaoCodigo::InutilizadaNFe));
    QString linhas;
    int contagem = 0;
    // Each sale found adds one line to the list and one to the count. Two sales give "Foram
    // encontradas 2 nota(s)..." followed by both lines.
    for (q.open(); !q.eof(); q.next()) {
        ++contagem;
        linhas += QStringLiteral("  • NFe %1 | Venda: %2 | Data: %3 | Status: %4\r\n")
                      .arg(seis(q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger()),
                           q.field(QStringLiteral("CODIGO")).asString(),
                           q.field(QStringLiteral("EMISSAO")).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                           q.field(QStringLiteral("STATUS")).asString());
    }
    if (contagem == 0)
        return true;
    AMensagem = QStringLiteral("⚠️ NUMERAÇÃO JÁ UTILIZADA!\r\n\r\nNão é possível inutilizar esta faixa de numeração!\r\n\r\n"
                               "Série: %1\r\nFaixa solicitada: %2 a %3\r\n\r\n")
                    .arg(ASerie)
                    .arg(seis(ANumInicial), seis(ANumFinal)) +
                QStringLiteral("Foram encontradas %1 nota(s) fiscal(is) emitida(s):").arg(contagem) +
                QStringLiteral("\r\n\r\n") + linhas +
                QStringLiteral("\r\n📌 AÇÃO NECESSÁRIA:\r\n1. Revise a numeração informada\r\n"
                               "2. Verifique se as notas listadas foram realmente emitidas\r\n"
                               "3. Inutilize apenas números que NÃO foram utilizados");
    return false;
}

} // namespace

// Any exception from the query becomes the validation-error text and a false result, so a database
// failure reads as a refusal and never as a free range.
bool VerificarNumeracaoUtilizada(Connection& AConexao, int AEmpresa, int ASerie, int ANumInicial, int ANumFinal,
                                 QString& AMensagem)
{
    try {
        return NumeracaoLivre(AConexao, AEmpresa, ASerie, ANumInicial, ANumFinal, AMensagem);
    } catch (const std::exception& e) {
        AMensagem = MensagemErroValidacao(e);
        return false;
    }
}

namespace {

// One run of the check, in one transaction holding the NF-e numbering; a database failure raises.
TFalhaInutilizacao conferirFaixa(Connection& AConexao, int AEmpresa, const TPedidoInutilizacao& APedido)
{
    // The NF-e numbering waits: no number is taken while the range is checked, and a number
    // taken just before is on its sale when the check reads.
    TransactionGuard guarda(AConexao);
    // The company's sequence (series and last number) is read while the lock is held, so it cannot
    // move during the check.
    const TNumeracaoNFe::TSequencia sequencia = TNumeracaoNFe::Travar(AConexao, AEmpresa);
    QString texto;
    // A used number is refused as an error box with focus on the initial number.
    if (!VerificarNumeracaoUtilizada(AConexao, AEmpresa, APedido.Serie, APedido.NumeroInicial, APedido.NumeroFinal, texto))
        return {texto, true, TCampoInutilizacao::NumeroInicial};
    // Numbers the company's series has not reached are still to be issued.
    if (sequencia.Serie == APedido.Serie && APedido.NumeroFinal > sequencia.Ultimo)
        return {QStringLiteral("NUMERAÇÃO AINDA NÃO EMITIDA!\r\n\r\nNão é possível inutilizar esta faixa: a última NF-e "
                               "da empresa na série %1 é a nº %2, e os números seguintes ainda serão emitidos.\r\n\r\n"
                               "Faixa solicitada: %3 a %4\r\n\r\nInutilize apenas números até o nº %2.")
                    .arg(APedido.Serie)
                    .arg(seis(sequencia.Ultimo), seis(APedido.NumeroInicial), seis(APedido.NumeroFinal)),
                true, TCampoInutilizacao::NumeroFinal};
    // The step is reached with the lock still held, before the commit.
    Checkpoint::reach(QString::fromLatin1(PassoFaixaInutilizacao));
    guarda.commit();
    return {};
}

} // namespace

TFalhaInutilizacao ConferirInutilizacao(Connection& AConexao, int AEmpresa, const TPedidoInutilizacao& APedido)
{
    // A failed field test returns before any transaction is opened.
    TFalhaInutilizacao f = ValidarInutilizacao(APedido);
    if (!f.Mensagem.isEmpty())
        return f;
    try {
        // A numbering another terminal held until its commit is answered, once it commits, with
        // a conflict: the check runs again from the start and finds that number on its sale.
        (void)retryOnConflict(AConexao, [&] {
            // Assigned on every run, so the result returned is the one from the last run, the one
            // that was not interrupted by a conflict.
            f = conferirFaixa(AConexao, AEmpresa, APedido);
            return true;
        });
    } catch (const std::exception& e) {
        // Any failure that escapes the retries becomes the validation-error text, as an error box
        // focused on the initial number.
        return {MensagemErroValidacao(e), true, TCampoInutilizacao::NumeroInicial};
    }
    return f;
}

void RegistrarInutilizacao(Connection& AConexao, int AEmpresa, int ASerie, int AInicial, int AFinal,
                           const QString& AProtocolo)
{
    // An inverted range writes nothing and opens no transaction.
    if (AFinal < AInicial)
        return;
    TransactionGuard guarda(AConexao);
    const TNumeracaoNFe::TSequencia sequencia = TNumeracaoNFe::Travar(AConexao, AEmpresa);
    // A sequence moved back in the settings since the check: the voided numbers are never taken.
    if (sequencia.Serie == ASerie && sequencia.Ultimo < AFinal) {
        Query avanca(AConexao, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = :FINAL WHERE EMPRESA = :EMPRESA"));
        avanca.param(QStringLiteral("FINAL")).setInteger(AFinal);
        avanca.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        avanca.execute();
    }
    // One row is written per number, tagged with the NF-e type, model and voided situation code,
    // together with the step name and the protocol.
    TRegistroInutilizacaoNFCe::GravarNumeros(AConexao, AEmpresa, QString::fromUtf8(V::TipoNF::NFE),
                                            QString::fromUtf8(V::Modelo::NFE),
                                            QString::fromUtf8(V::SituacaoCodigo::InutilizadaNFe), ASerie, AInicial,
                                            AFinal, QString::fromLatin1(PassoNumeroInutilizacao), AProtocolo);
    guarda.commit();
}

bool RegistrarJaInutilizado(Connection& AConexao, int AEmpresa, int ASerie, int ANumero, const QString& AProtocolo)
{
    TransactionGuard guarda(AConexao);
    (void)TNumeracaoNFe::Travar(AConexao, AEmpresa);
    QString emUso;
    // A database error is raised as it is, never read as a number some sale carries.
    if (!NumeracaoLivre(AConexao, AEmpresa, ASerie, ANumero, ANumero, emUso))
        return false;
    // Uses the same writer as a range voided normally, so both kinds of record have the same rows.
    RegistrarInutilizacao(AConexao, AEmpresa, ASerie, ANumero, ANumero, AProtocolo);
    guarda.commit();
    return true;
}

} // namespace RegrasEventosNFe
