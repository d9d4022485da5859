/*
 * Records NFC-e numbers as voided in VENDAS and checks whether a range may be voided.
 * ConferirFaixa, RegistrarInutilizacao and RegistrarJaInutilizado each open a transaction on the
 * program's connection and lock the company's NFC-e sequence through travarSequencia before
 * anything else, then check or write, then commit. NumerosEmUso refuses numbers that belong to
 * sales, and ConferirFaixa also refuses model 65 numbers the counter has not issued yet.
 * gravarInutilizados moves the sequence past a range that reaches beyond it, writes one row per
 * number through GravarNumeros and marks those numbers done in TNumerosAbandonados. A returned
 * text is a message for the user, and an empty one means no objection.
 */
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"

#include <optional>

#include <QString>

#include "core/TSerieFiscal.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "pos/venda/TNumerosAbandonados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace V = VocabularioVenda;

namespace {

// Zero-fills to six digits, so 42 becomes "000042".
QString seis(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// The series the company's counter issues in, and the company's last NFC-e number; read in the
// caller's transaction after the sequence is locked.
struct TSequencia
{
    // Serie stays empty when the company has no CONFIG_EMPRESAS row. An empty optional never
    // equals a series number, so the series comparisons in ConferirFaixa and gravarInutilizados
    // then fail.
    std::optional<int> Serie;
    int Ultimo = 0;
};

// The sequence is locked first, so the series and last number read here cannot change under the
// caller until its transaction ends.
TSequencia travarSequencia(Connection& AConexao, int AEmpresa)
{
    TSequencia s;
    s.Ultimo = TUtilitarios::TravarSequenciaNFCe(AEmpresa);
    Query q(AConexao, QStringLiteral("SELECT NFCE_SERIE FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    if (!q.eof())
        s.Serie = TSerieFiscal::Valor(q.field(0).asString());
    return s;
}

// The numbers AInicial..AFinal recorded as voided in the caller's transaction, the sequence locked
// (read into sequencia): a sequence of the series behind the range is moved to its last number.
void gravarInutilizados(Connection& conexao, const TSequencia& sequencia, int AEmpresa, int ASerie, int AInicial,
                        int AFinal, const QString& AProtocolo)
{
    // The sequence is moved only when it belongs to the same series and the range ends past it.
    // For example, with Ultimo 100 and a range of 98..105, it becomes 105, so the next number
    // counted from it (Ultimo + 1, as in ConferirFaixa) is 106 instead of a voided one.
    if (sequencia.Serie == ASerie && sequencia.Ultimo < AFinal) {
        Query avanca(conexao, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = :FINAL WHERE EMPRESA = :EMPRESA"));
        avanca.param(QStringLiteral("FINAL")).setInteger(AFinal);
        avanca.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        avanca.execute();
    }
    // Every row is written as an NFC-e of model NFC-e with the voided situation code, and it
    // reaches the PassoNumero checkpoint after each number.
    TRegistroInutilizacaoNFCe::GravarNumeros(conexao, AEmpresa, QString::fromUtf8(V::TipoNF::NFCE),
                                             QString::fromUtf8(V::Modelo::NFCE),
                                             QString::fromUtf8(V::SituacaoCodigo::InutilizadaNFCe), ASerie, AInicial,
                                             AFinal, QString::fromLatin1(TRegistroInutilizacaoNFCe::PassoNumero),
                                             AProtocolo);
    // The numbers left behind that this range voids are done with.
    TNumerosAbandonados::MarcarInutilizados(conexao, AEmpresa, ASerie, AInicial, AFinal);
}

} // namespace

// An inverted range returns no refusal without opening a transaction.
QString TRegistroInutilizacaoNFCe::ConferirFaixa(int AEmpresa, int AModelo, int ASerie, int AInicial, int AFinal)
{
    if (AFinal < AInicial)
        return {};
    Connection& conexao = ConexaoDoPrograma();
    TransactionGuard guarda(conexao);
    const TSequencia sequencia = travarSequencia(conexao, AEmpresa);
    QString recusa = NumerosEmUso(AEmpresa, AModelo, ASerie, AInicial, AFinal);
    const int proximo = sequencia.Ultimo + 1;
    // The not-yet-issued check runs only when no sale already blocks the range, only for model 65
    // and only in the series the counter issues. For example, with Ultimo 120 the next number is
    // 121, so 118..121 is refused and 118..120 passes.
    if (recusa.isEmpty() && AModelo == 65 && sequencia.Serie == ASerie && AFinal >= proximo)
        recusa = QStringLiteral("NUMERAÇÃO AINDA NÃO EMITIDA!\r\n\r\nNão é possível inutilizar esta faixa: a próxima NFC-e "
                                "da empresa na série %1 é a nº %2, e os números a partir dela ainda serão emitidos "
                                "pelo caixa.\r\n\r\nFaixa solicitada: %3 a %4\r\n\r\nInutilize apenas números "
                                "anteriores ao nº %2. Para pular números, informe o \"Nº da Ultima NFC-e\" nas "
                                "configurações da empresa e inutilize depois os números pulados.")
                     .arg(ASerie)
                     .arg(seis(proximo), seis(AInicial), seis(AFinal));
    // The transaction is committed whether or not a refusal is returned, which ends the
    // transaction the sequence was locked in.
    Checkpoint::reach(QString::fromLatin1(PassoFaixa));
    guarda.commit();
    return recusa;
}

// Lists every sale of the company whose model (trimmed and compared as text), series and number
// fall in the range, leaving out the rows whose situation is INUTILIZADA, which are voided
// numbers' own records.
QString TRegistroInutilizacaoNFCe::NumerosEmUso(int AEmpresa, int AModelo, int ASerie, int AInicial, int AFinal)
{
    if (AFinal < AInicial)
        return {};
    // Each sale named by its situation's words (VIEW_VENDAS_SITUACAO); a voided number's own
    // record is no sale.
    Query q(ConexaoDoPrograma(),
            QStringLiteral("SELECT V.CODIGO, V.NUMERO_NOTAFISCAL, V.EMISSAO, T.DESCRICAO FROM VENDAS V "
                           "JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO "
                           "JOIN VENDAS_SITUACOES T ON T.SITUACAO = S.SITUACAO "
                           "WHERE V.EMPRESA = :EMPRESA AND TRIM(V.MODELO) = :MODELO AND ") +
                TSerieFiscal::Sql(QStringLiteral("V.SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(" AND V.NUMERO_NOTAFISCAL BETWEEN :INICIAL AND :FINAL "
                               "AND S.SITUACAO <> 'INUTILIZADA' ORDER BY V.NUMERO_NOTAFISCAL, V.CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("MODELO")).setString(QString::number(AModelo));
    q.param(QStringLiteral("SERIE")).setInteger(ASerie);
    q.param(QStringLiteral("INICIAL")).setInteger(AInicial);
    q.param(QStringLiteral("FINAL")).setInteger(AFinal);
    QString linhas;
    int contagem = 0;
    // contagem counts rows, so a number carried by two sales counts twice and is listed twice.
    for (q.open(); !q.eof(); q.next()) {
        ++contagem;
        const auto t = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asString().trimmed(); };
        linhas += QStringLiteral("  • Nº %1 | Venda: %2 | Data: %3 | Situação: %4\r\n")
                      .arg(seis(q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger()), t("CODIGO"),
                           q.field(QStringLiteral("EMISSAO")).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                           t("DESCRICAO"));
    }
    // An empty result means no sale uses any number in the range.
    if (contagem == 0)
        return {};
    return QStringLiteral("NUMERAÇÃO EM USO!\r\n\r\nNão é possível inutilizar esta faixa: %1 número(s) pertence(m) a "
                          "venda(s) da empresa.\r\n\r\nModelo: %2 | Série: %3 | Faixa solicitada: %4 a %5\r\n\r\n")
               .arg(contagem)
               .arg(AModelo)
               .arg(ASerie)
               .arg(seis(AInicial), seis(AFinal)) +
           linhas +
           QStringLiteral("\r\nTransmita, cancele ou corrija essas vendas; inutilize apenas números que nenhuma venda "
                          "usa.");
}

// No in-use or not-yet-issued check runs here; the range is written as given. An inverted range
// writes nothing.
void TRegistroInutilizacaoNFCe::RegistrarInutilizacao(int AEmpresa, int ASerie, int AInicial, int AFinal,
                                                      const QString& AProtocolo)
{
    if (AFinal < AInicial)
        return;
    Connection& conexao = ConexaoDoPrograma();
    TransactionGuard guarda(conexao);
    const TSequencia sequencia = travarSequencia(conexao, AEmpresa);
    gravarInutilizados(conexao, sequencia, AEmpresa, ASerie, AInicial, AFinal, AProtocolo);
    guarda.commit();
}

// For a single number of model 65, this returns false before commit when a sale carries the
// number, leaving the transaction uncommitted. Otherwise it records the number and returns true.
bool TRegistroInutilizacaoNFCe::RegistrarJaInutilizado(int AEmpresa, int ASerie, int ANumero, const QString& AProtocolo)
{
    Connection& conexao = ConexaoDoPrograma();
    TransactionGuard guarda(conexao);
    const TSequencia sequencia = travarSequencia(conexao, AEmpresa);
    // A number a sale carries is never recorded as voided, whatever the answer said.
    if (!NumerosEmUso(AEmpresa, 65, ASerie, ANumero, ANumero).isEmpty())
        return false;
    gravarInutilizados(conexao, sequencia, AEmpresa, ASerie, ANumero, ANumero, AProtocolo);
    guarda.commit();
    return true;
}

// For each number, a row already carrying ACodigo gets at most its missing protocol, and any other
// number gets a new placeholder VENDAS row. The placeholder has zero customer, user, register,
// seller and total, the not-generated key and today's date, so repeating a range adds no
// duplicates.
void TRegistroInutilizacaoNFCe::GravarNumeros(Connection& AConexao, int AEmpresa, const QString& ATipoNF,
                                              const QString& AModelo, const QString& ACodigo, int ASerie,
                                              int AInicial, int AFinal, const QString& APasso,
                                              const QString& AProtocolo)
{
    const QString chave = QString::fromUtf8(V::ChaveNaoGerada);
    Query registrado(AConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = :EMPRESA AND MODELO = :MODELO AND ") +
                                   TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                                   QStringLiteral(" AND NUMERO_NOTAFISCAL = :NUMERO AND NFE_SITUACAOCODIGO = :CODIGO"));
    // TIPO_NF: each list shows its own kind of rows.
    Query insere(AConexao, QStringLiteral(
        "INSERT INTO VENDAS (NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, TIPO_NF, MODELO, SERIE, EMISSAO, DATA_ENTRADASAIDA, "
        "EMPRESA, ID_CLIENTE, ID_USUARIO, ID_CAIXA, ID_VENDEDOR, TOTAL_NF, NFE_SITUACAOCODIGO, "
        "NFE_PROTOCOLO_INUTILIZACAO) VALUES (:NUMERO, :CHAVE, :TIPO, :MODELO, :SERIE, :HOJE, :HOJE, :EMPRESA, 0, 0, 0, "
        "0, 0, :CODIGO, :PROTOCOLO)"));
    // A number recorded before without the protocol (a 563 whose answer carried none) takes it.
    Query protocolo(AConexao, QStringLiteral("UPDATE VENDAS SET NFE_PROTOCOLO_INUTILIZACAO = :PROTOCOLO WHERE EMPRESA = "
                                             ":EMPRESA AND MODELO = :MODELO AND ") +
                                  TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                                  QStringLiteral(" AND NUMERO_NOTAFISCAL = :NUMERO AND NFE_SITUACAOCODIGO = :CODIGO AND "
                                                 "COALESCE(NFE_PROTOCOLO_INUTILIZACAO, '') = ''"));
    // The date is taken once, so every row written in one call carries the same date.
    const TDateTime hoje = TDateTime::fromDate(Clock::today());
    for (int numero = AInicial; numero <= AFinal; ++numero) {
        registrado.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        registrado.param(QStringLiteral("MODELO")).setString(AModelo);
        registrado.param(QStringLiteral("SERIE")).setInteger(ASerie);
        registrado.param(QStringLiteral("NUMERO")).setInteger(numero);
        registrado.param(QStringLiteral("CODIGO")).setString(ACodigo);
        registrado.open();
        const bool jaRegistrado = registrado.field(0).asInteger() > 0;
        registrado.close();
        if (!jaRegistrado) {
            insere.param(QStringLiteral("NUMERO")).setInteger(numero);
            insere.param(QStringLiteral("CHAVE")).setString(chave);
            insere.param(QStringLiteral("TIPO")).setString(ATipoNF);
            insere.param(QStringLiteral("MODELO")).setString(AModelo);
            // The insert stores the series as TSerieFiscal's text, while the lookups above match
            // it through TSerieFiscal::Sql with the integer.
            insere.param(QStringLiteral("SERIE")).setString(TSerieFiscal::Texto(ASerie));
            insere.param(QStringLiteral("HOJE")).setDate(hoje);
            insere.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
            insere.param(QStringLiteral("CODIGO")).setString(ACodigo);
            // An empty protocol is stored as NULL. The protocol update's COALESCE treats that as
            // missing, so a later call that has a protocol fills it in.
            if (AProtocolo.isEmpty())
                insere.param(QStringLiteral("PROTOCOLO")).setNull();
            else
                insere.param(QStringLiteral("PROTOCOLO")).setString(AProtocolo);
            insere.execute();
        } else if (!AProtocolo.isEmpty()) {
            protocolo.param(QStringLiteral("PROTOCOLO")).setString(AProtocolo);
            protocolo.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
            protocolo.param(QStringLiteral("MODELO")).setString(AModelo);
            protocolo.param(QStringLiteral("SERIE")).setInteger(ASerie);
            protocolo.param(QStringLiteral("NUMERO")).setInteger(numero);
            protocolo.param(QStringLiteral("CODIGO")).setString(ACodigo);
            protocolo.execute();
        }
        // The checkpoint is reached after every number, whether it was inserted, updated or
        // skipped.
        Checkpoint::reach(APasso);
    }
}
