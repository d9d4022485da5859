#include "finance/cartao/TBaixaCartao.h"

#include "core/caixa/TOrdemTravas.h"
#include "finance/banco/TMovimentoContaCorrente.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace {

const QString kRegistroNaoEncontrado = QStringLiteral("Registro não encontrado!");
const QString kMovimentoNaoEncontrado = QStringLiteral("Movimento bancário não encontrado!");
// Tries of a batch posting that met another terminal's commit on the same account.
constexpr int kTentativas = 3;

TDateTime agora()
{
    return TDateTime::fromDateTime(Clock::now());
}

} // namespace

TBaixaCartao::TBaixaCartao(Connection& AConexao, TOrigemBaixaCartao AOrigem)
    : FConexao(AConexao), FOrigem(std::move(AOrigem))
{
}

void TBaixaCartao::antesDeConfirmar() const
{
    if (FAntesDeConfirmar)
        FAntesDeConfirmar();
}

QString TBaixaCartao::DocumentoLote()
{
    return QStringLiteral("LOTE-") + Clock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
}

const QString TBaixaCartao::MensagemVendaNaoVigente =
    QStringLiteral("A venda deste cartão não está concluída: a parcela só pode ser baixada depois que a venda for "
                   "concluída.");

void TBaixaCartao::exigirVendaVigente(int ACodigo)
{
    Query q(FConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_FIN_CARTAO_VIGENTE WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    if (q.field(0).asInteger() == 0)
        throw TErroCartao(MensagemVendaNaoVigente);
}

Currency TBaixaCartao::BaixarTitulo(const TBaixaTituloCartao& ABaixa)
{
    TransactionGuard guarda(FConexao);
    Query linha(FConexao, QStringLiteral("SELECT DOCUMENTO, VALOR, QUITADO, ID_MOVIMENTO_BANCO FROM FIN_CARTAO\n"
                                         "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO\n"
                                         "WITH LOCK"));
    linha.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    linha.param(QStringLiteral("CODIGO")).setInteger(ABaixa.CODIGO);
    try {
        linha.open();
    } catch (const DbError& e) {
        if (e.isLockConflict())
            throw TErroCartao(TOrdemTravas::TextoOcupado(QStringLiteral("este título")));
        throw;
    }
    if (linha.eof())
        throw TErroCartao(kRegistroNaoEncontrado);
    if (linha.field(QStringLiteral("QUITADO")).asString() == u"SIM")
        throw TErroCartao(QStringLiteral("Documento já foi baixado"));
    exigirVendaVigente(ABaixa.CODIGO);
    // The duplicate guard: a row credits the bank once.
    if (!linha.field(QStringLiteral("ID_MOVIMENTO_BANCO")).isNull())
        throw TErroCartao(QStringLiteral("Já existe lançamento bancário para este documento!"));
    const QString documento = linha.field(QStringLiteral("DOCUMENTO")).asString();
    const Currency liquido = linha.field(QStringLiteral("VALOR")).asCurrency() - ABaixa.DESPESAS_CARTAO_VALOR;
    linha.close();
    // The bank gets what the row records as received ("Valor Recebido"): one figure, whether
    // or not it is the value less the fee.
    const Currency recebido = ABaixa.VALOR_PAGO;

    // LancarMovimentoBancario and AtualizarSaldoConta: one credit of the amount received.
    TMovimentoContaCorrente conta(FConexao);
    TMovimentoBancario m;
    m.EMPRESA = FOrigem.EMPRESA;
    m.CTA_CORRENTE = ABaixa.CONTACAIXA;
    m.DATA = ABaixa.DATA_PAGTO;
    m.DC = QStringLiteral("CREDITO");
    m.VLR_CREDITO = recebido;
    m.VALOR_MOVIMENTO = recebido;
    m.DOCUMENTO = documento;
    m.HISTORICO = QStringLiteral("RECEBIMENTO CARTÃO - DOC: ") + documento;
    m.EFETIVADO = QStringLiteral("SIM");
    m.ID_USUARIO = FOrigem.ID_USUARIO;
    m.NOME_TERMINAL = FOrigem.NOME_TERMINAL;
    const int movimento = conta.InserirMovimento(m);

    Query u(FConexao, QStringLiteral("UPDATE FIN_CARTAO SET\n"
                                     "  QUITADO = 'SIM',\n"
                                     "  STATUS_TRANSACAO = 'APROVADA',\n"
                                     "  DATA_PAGTO = :DATA_PAGTO,\n"
                                     "  DESPESAS_CARTAO_VALOR = :TARIFA,\n"
                                     "  VALOR_LIQUIDO = :LIQUIDO,\n"
                                     "  VALOR_PAGO = :VALOR_PAGO,\n"
                                     "  CONTACAIXA = :CONTACAIXA,\n"
                                     "  PLANO_CONTAS = COALESCE(:PLANO_CONTAS, PLANO_CONTAS),\n"
                                     "  HISTORICO = :HISTORICO,\n"
                                     "  ID_MOVIMENTO_BANCO = :MOVIMENTO,\n"
                                     "  DATA_ATUALIZACAO = :AGORA\n"
                                     "WHERE CODIGO = :CODIGO"));
    u.param(QStringLiteral("DATA_PAGTO")).setDate(TDateTime::fromDate(ABaixa.DATA_PAGTO));
    u.param(QStringLiteral("TARIFA")).setCurrency(ABaixa.DESPESAS_CARTAO_VALOR);
    u.param(QStringLiteral("LIQUIDO")).setCurrency(liquido);
    u.param(QStringLiteral("VALOR_PAGO")).setCurrency(recebido);
    u.param(QStringLiteral("CONTACAIXA")).setInteger(ABaixa.CONTACAIXA);
    if (ABaixa.PLANO_CONTAS.trimmed().isEmpty())
        u.param(QStringLiteral("PLANO_CONTAS")).setNull();
    else
        u.param(QStringLiteral("PLANO_CONTAS")).setString(ABaixa.PLANO_CONTAS.trimmed());
    u.param(QStringLiteral("HISTORICO")).setString(ABaixa.HISTORICO);
    u.param(QStringLiteral("MOVIMENTO")).setInteger(movimento);
    u.param(QStringLiteral("AGORA")).setDateTime(agora());
    u.param(QStringLiteral("CODIGO")).setInteger(ABaixa.CODIGO);
    u.execute();

    conta.MoverSaldo(ABaixa.CONTACAIXA, recebido, Currency(0));
    antesDeConfirmar();
    guarda.commit();
    return recebido;
}

void TBaixaCartao::VerificarSaldoConta(int AConta, Currency AValor)
{
    Query q(FConexao, QStringLiteral("SELECT COALESCE(SALDO, 0) AS SALDO FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO\n"
                                     "WITH LOCK"));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    q.open();
    if (q.eof())
        throw TErroCartao(QStringLiteral("Conta corrente não encontrada!"));
    if (q.field(QStringLiteral("SALDO")).asCurrency() - AValor < Currency(0))
        throw TErroCartao(QStringLiteral("Saldo insuficiente na conta corrente!"));
}

void TBaixaCartao::VerificarEstornoDoMovimento(int AMovimento)
{
    // The credit as stored, not as a list showed it, against the account's locked balance: the
    // one rule of a single reversal and of a batch's.
    Query mov(FConexao, QStringLiteral("SELECT CTA_CORRENTE, VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO\n"
                                       "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    mov.param(QStringLiteral("CODIGO")).setInteger(AMovimento);
    mov.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    mov.open();
    if (mov.eof())
        throw TErroCartao(kMovimentoNaoEncontrado);
    const int conta = mov.field(QStringLiteral("CTA_CORRENTE")).asInteger();
    const Currency valor = mov.field(QStringLiteral("VLR_CREDITO")).asCurrency();
    mov.close();
    if (conta > 0)
        VerificarSaldoConta(conta, valor);
}

void TBaixaCartao::EstornarTitulo(int ACodigo)
{
    TransactionGuard guarda(FConexao);
    Query linha(FConexao, QStringLiteral("SELECT ID_MOVIMENTO_BANCO, LOTE_DOCUMENTO FROM FIN_CARTAO\n"
                                         "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO\n"
                                         "WITH LOCK"));
    linha.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    linha.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    try {
        linha.open();
    } catch (const DbError& e) {
        if (e.isLockConflict())
            throw TErroCartao(QStringLiteral("Este título está sendo alterado em outro terminal. Tente novamente."));
        throw;
    }
    if (linha.eof())
        throw TErroCartao(kRegistroNaoEncontrado);
    if (linha.field(QStringLiteral("ID_MOVIMENTO_BANCO")).isNull())
        throw TErroCartao(kMovimentoNaoEncontrado);
    const int movimento = linha.field(QStringLiteral("ID_MOVIMENTO_BANCO")).asInteger();
    const QString lote = linha.field(QStringLiteral("LOTE_DOCUMENTO")).asString().trimmed();
    linha.close();

    // Decided here, under the row's lock, from what is stored (never from a list that may be
    // stale): a title settled in a batch shares the batch's one bank credit, which only the
    // batch's own reversal may remove.
    Query doMovimento(FConexao, QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO\n"
                                               "WHERE EMPRESA = :EMPRESA AND ID_MOVIMENTO_BANCO = :MOVIMENTO"));
    doMovimento.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    doMovimento.param(QStringLiteral("MOVIMENTO")).setInteger(movimento);
    doMovimento.open();
    const int titulosDoMovimento = doMovimento.field(0).asInteger();
    doMovimento.close();
    if (!lote.isEmpty() || titulosDoMovimento > 1)
        throw TErroCartao(QStringLiteral("Este título faz parte da baixa em lote %1 (%2 registros): estorne o lote "
                                         "inteiro pelo Histórico do Controle de Cartão.")
                              .arg(lote.isEmpty() ? QStringLiteral("sem documento") : lote)
                              .arg(titulosDoMovimento));

    VerificarEstornoDoMovimento(movimento);

    Query u(FConexao, QStringLiteral("UPDATE FIN_CARTAO SET\n"
                                     "  QUITADO = 'NAO',\n"
                                     "  STATUS_TRANSACAO = 'PENDENTE',\n"
                                     "  DATA_PAGTO = NULL,\n"
                                     "  VALOR_PAGO = 0,\n"
                                     "  CONTACAIXA = NULL,\n"
                                     "  ID_MOVIMENTO_BANCO = NULL,\n"
                                     "  DATA_ATUALIZACAO = :AGORA\n"
                                     "WHERE CODIGO = :CODIGO"));
    u.param(QStringLiteral("AGORA")).setDateTime(agora());
    u.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    u.execute();
    // ExcluirMovimentoBancario: the movement and its credit.
    TMovimentoContaCorrente(FConexao).ExcluirMovimento(movimento);
    antesDeConfirmar();
    guarda.commit();
}

TResultadoLoteCartao TBaixaCartao::BaixarLote(const TBaixaLoteCartao& ALote)
{
    // Another terminal moved the same account and committed while this posting waited:
    // everything here was rolled back, and a new try starts from the committed balance.
    TResultadoLoteCartao r;
    retryOnConflict(
        FConexao,
        [&] {
            r = baixarLoteUmaVez(ALote);
            return true;
        },
        kTentativas);
    return r;
}

QList<Currency> TBaixaCartao::RepartirValorBanco(const QList<Currency>& ALiquidos, const QList<Currency>& AValores,
                                                 Currency ATotal)
{
    const auto positivos = [](const QList<Currency>& AValoresLinha, Currency& ASoma) {
        QList<Currency> pesos;
        ASoma = Currency();
        for (const Currency v : AValoresLinha) {
            pesos << (v > Currency() ? v : Currency());
            ASoma += pesos.last();
        }
        return pesos;
    };
    Currency soma;
    QList<Currency> pesos = positivos(ALiquidos, soma);
    if (soma <= Currency())
        pesos = positivos(AValores, soma);
    QList<Currency> partes;
    if (pesos.isEmpty())
        return partes;
    int maior = 0;
    for (int i = 0; i < pesos.size(); ++i)
        if (pesos.at(i) >= pesos.at(maior))
            maior = i;
    Currency repartido;
    // How far each share was rounded up, in ten-thousandths of the exact share (to four places).
    QList<Currency> acima;
    for (int i = 0; i < pesos.size(); ++i) {
        // NBR 5891, once per share: the project's one rounding of a product over a quotient.
        const Currency parte =
            soma > Currency() ? Currency::multiplicarDividirABNT(ATotal, pesos.at(i), soma, 2) : Currency();
        partes << parte;
        acima << (soma > Currency() ? parte - Currency::multiplicarDividirABNT(ATotal, pesos.at(i), soma, 4)
                                    : Currency());
        repartido += parte;
    }
    Currency resto = ATotal - repartido;
    if (partes.at(maior) + resto >= Currency()) {
        partes[maior] += resto;
        return partes;
    }
    // The cents rounded up exceed what the largest share holds (equal small shares: five rows
    // and 0,03): the shares rounded up the most give their cent back, the last of equals first,
    // so no share goes below zero and they still add up to the total.
    const Currency centavo = Currency::fromScaled(1, 2);
    while (resto < Currency()) {
        int devolve = -1;
        for (int i = 0; i < partes.size(); ++i)
            if (partes.at(i) >= centavo && (devolve < 0 || acima.at(i) >= acima.at(devolve)))
                devolve = i;
        if (devolve < 0)
            break;
        partes[devolve] -= centavo;
        acima[devolve] -= centavo;
        resto += centavo;
    }
    return partes;
}

TResultadoLoteCartao TBaixaCartao::baixarLoteUmaVez(const TBaixaLoteCartao& ALote)
{
    TResultadoLoteCartao r;
    r.Documento = DocumentoLote();
    const int selecionados = static_cast<int>(ALote.Codigos.size());

    TransactionGuard guarda(FConexao);
    // Each selected row locked and read as it stands: the company's, still open, of a sale in
    // force (or of none). One another terminal holds is not ours to settle.
    struct TLinhaLote
    {
        int Codigo = 0;
        Currency Valor;
        Currency Liquido;
    };
    QList<TLinhaLote> linhas;
    Query linha(FConexao, QStringLiteral("SELECT VALOR, DESPESAS_CARTAO_VALOR, QUITADO FROM FIN_CARTAO\n"
                                         "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO\n"
                                         "WITH LOCK"));
    Query vigente(FConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_FIN_CARTAO_VIGENTE WHERE CODIGO = :CODIGO"));
    for (const int codigo : ALote.Codigos) {
        linha.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
        linha.param(QStringLiteral("CODIGO")).setInteger(codigo);
        try {
            linha.open();
        } catch (const DbError& e) {
            if (!e.isLockConflict())
                throw;
            continue;
        }
        const bool aberta = !linha.eof() && linha.field(QStringLiteral("QUITADO")).asString().trimmed() == u"NAO";
        const Currency valor = linha.eof() ? Currency() : linha.field(QStringLiteral("VALOR")).asCurrency();
        const Currency tarifa = linha.eof() ? Currency() : linha.field(QStringLiteral("DESPESAS_CARTAO_VALOR")).asCurrency();
        linha.close();
        if (!aberta)
            continue;
        vigente.param(QStringLiteral("CODIGO")).setInteger(codigo);
        vigente.open();
        const bool daVendaVigente = vigente.field(0).asInteger() > 0;
        vigente.close();
        if (daVendaVigente)
            linhas.append({codigo, valor, valor - tarifa});
    }
    if (linhas.size() != selecionados)
        throw TErroCartao(QStringLiteral("Baixa em lote cancelada: %1 dos %2 títulos selecionados já estavam baixados ou "
                                         "são de outra empresa. Atualize a lista.")
                              .arg(selecionados - linhas.size())
                              .arg(selecionados));
    QList<Currency> liquidos;
    QList<Currency> valores;
    for (const TLinhaLote& l : linhas) {
        liquidos << l.Liquido;
        valores << l.Valor;
    }
    const QList<Currency> recebidos = RepartirValorBanco(liquidos, valores, ALote.ValorBanco);

    TMovimentoContaCorrente conta(FConexao);
    TMovimentoBancario m;
    m.EMPRESA = FOrigem.EMPRESA;
    m.CTA_CORRENTE = ALote.CONTACAIXA;
    m.DATA = ALote.DATA_PAGTO;
    m.DC = QStringLiteral("CREDITO");
    m.VLR_CREDITO = ALote.ValorBanco;
    m.VALOR_MOVIMENTO = ALote.ValorBanco;
    m.DOCUMENTO = r.Documento;
    m.HISTORICO = QStringLiteral("RECEBIMENTO LOTE CARTÃO - %1 Registros").arg(selecionados);
    m.EFETIVADO = QStringLiteral("SIM");
    m.ID_USUARIO = FOrigem.ID_USUARIO;
    m.NOME_TERMINAL = FOrigem.NOME_TERMINAL;
    r.Movimento = conta.InserirMovimento(m);

    // Each row records its share of what the bank received; the shares add up to the credit.
    Query u(FConexao, QStringLiteral("UPDATE FIN_CARTAO SET\n"
                                     "  QUITADO = 'SIM',\n"
                                     "  STATUS_TRANSACAO = 'APROVADA',\n"
                                     "  DATA_PAGTO = :DATA_PAGTO,\n"
                                     "  VALOR_PAGO = :VALOR_PAGO,\n"
                                     "  DATA_ATUALIZACAO = :AGORA,\n"
                                     "  CONTACAIXA = :CONTACAIXA,\n"
                                     "  LOTE_DOCUMENTO = :LOTE_DOCUMENTO,\n"
                                     "  ID_MOVIMENTO_BANCO = :MOVIMENTO\n"
                                     "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO AND QUITADO = 'NAO'"));
    for (int i = 0; i < linhas.size(); ++i) {
        u.param(QStringLiteral("DATA_PAGTO")).setDate(TDateTime::fromDate(ALote.DATA_PAGTO));
        u.param(QStringLiteral("VALOR_PAGO")).setCurrency(recebidos.at(i));
        u.param(QStringLiteral("AGORA")).setDateTime(agora());
        u.param(QStringLiteral("CONTACAIXA")).setInteger(ALote.CONTACAIXA);
        u.param(QStringLiteral("LOTE_DOCUMENTO")).setString(r.Documento);
        u.param(QStringLiteral("MOVIMENTO")).setInteger(r.Movimento);
        u.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
        u.param(QStringLiteral("CODIGO")).setInteger(linhas.at(i).Codigo);
        u.execute();
        // Locked above in this transaction: it cannot have changed.
        if (u.rowsAffected() != 1)
            throw TErroCartao(QStringLiteral("Baixa em lote cancelada: o título %1 mudou durante a baixa. Atualize a lista.")
                                  .arg(linhas.at(i).Codigo));
    }

    conta.MoverSaldo(ALote.CONTACAIXA, ALote.ValorBanco, Currency(0));
    antesDeConfirmar();
    guarda.commit();
    return r;
}

TLoteCartao TBaixaCartao::LerLote(int ACodigo)
{
    TLoteCartao lote;
    Query q(FConexao, QStringLiteral("SELECT C.ID_MOVIMENTO_BANCO, C.LOTE_DOCUMENTO, M.DOCUMENTO, M.VALOR_MOVIMENTO,\n"
                                     "  (SELECT COUNT(*) FROM FIN_CARTAO L\n"
                                     "   WHERE L.EMPRESA = C.EMPRESA AND L.ID_MOVIMENTO_BANCO = C.ID_MOVIMENTO_BANCO) AS QTD\n"
                                     "FROM FIN_CARTAO C\n"
                                     "JOIN CONTA_CORRENTE_MOVIMENTO M ON M.CODIGO = C.ID_MOVIMENTO_BANCO\n"
                                     "WHERE C.EMPRESA = :EMPRESA AND C.CODIGO = :CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    if (q.eof())
        throw TErroCartao(kMovimentoNaoEncontrado);
    // The row as stored now, not as the list showed it: settled alone meanwhile, it is no batch.
    if (q.field(QStringLiteral("LOTE_DOCUMENTO")).asString().trimmed().isEmpty())
        throw TErroCartao(QStringLiteral("Este título não faz parte de uma baixa em lote. Atualize a lista."));
    lote.Movimento = q.field(QStringLiteral("ID_MOVIMENTO_BANCO")).asInteger();
    lote.Documento = q.field(QStringLiteral("DOCUMENTO")).asString();
    lote.Valor = q.field(QStringLiteral("VALOR_MOVIMENTO")).asCurrency();
    lote.Quantidade = q.field(QStringLiteral("QTD")).asInteger();
    return lote;
}

int TBaixaCartao::EstornarLote(const TLoteCartao& ALote)
{
    int estornados = 0;
    retryOnConflict(
        FConexao,
        [&] {
            estornados = estornarLoteUmaVez(ALote);
            return true;
        },
        kTentativas);
    return estornados;
}

int TBaixaCartao::estornarLoteUmaVez(const TLoteCartao& ALote)
{
    TransactionGuard guarda(FConexao);
    // The batch's credit leaves the account as a single title's does: not below zero.
    VerificarEstornoDoMovimento(ALote.Movimento);
    Query u(FConexao, QStringLiteral("UPDATE FIN_CARTAO SET\n"
                                     "  QUITADO = 'NAO',\n"
                                     "  STATUS_TRANSACAO = 'PENDENTE',\n"
                                     "  DATA_PAGTO = NULL,\n"
                                     "  VALOR_PAGO = 0,\n"
                                     "  DATA_ATUALIZACAO = :AGORA,\n"
                                     "  CONTACAIXA = NULL,\n"
                                     "  LOTE_DOCUMENTO = NULL,\n"
                                     "  ID_MOVIMENTO_BANCO = NULL\n"
                                     "WHERE EMPRESA = :EMPRESA AND ID_MOVIMENTO_BANCO = :MOVIMENTO"));
    u.param(QStringLiteral("AGORA")).setDateTime(agora());
    u.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    u.param(QStringLiteral("MOVIMENTO")).setInteger(ALote.Movimento);
    u.execute();
    const int estornados = u.rowsAffected();
    // The movement and its credit; gone meanwhile (another terminal reversed the batch first).
    if (!TMovimentoContaCorrente(FConexao).ExcluirMovimento(ALote.Movimento))
        throw TErroCartao(kMovimentoNaoEncontrado);
    antesDeConfirmar();
    guarda.commit();
    return estornados;
}
