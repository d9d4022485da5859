#include "finance/cartao/TBaixaCartao.h"

#include <algorithm>

#include <QMap>
#include <QStringList>

#include "core/TSituacaoVenda.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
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

// A card row as read under its lock.
struct TLinhaCartao
{
    int Codigo = 0;
    int IdVenda = 0;
    QString Documento;
    Currency Valor;
    Currency Tarifa;
    QString Quitado;
    // 0: none.
    int Movimento = 0;
    QString Lote;
};

// The company's card rows ACodigos in the one order of locks (TOrdemTravas): their sales first,
// read without a lock and locked by ascending id, then the rows by ascending code, each read again
// under its lock. A row gone meanwhile, or of another company, is left out; one that names another
// sale now than the one locked is refused. A row or sale another terminal holds past the lock's
// wait is told by name (a DbError lock conflict, for the caller's retry).
QList<TLinhaCartao> travarLinhas(Connection& AConexao, int AEmpresa, QList<int> ACodigos)
{
    std::sort(ACodigos.begin(), ACodigos.end());
    ACodigos.erase(std::unique(ACodigos.begin(), ACodigos.end()), ACodigos.end());
    QMap<int, int> vendas;
    Query venda(AConexao, QStringLiteral("SELECT COALESCE(IDVENDA, 0) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"));
    for (const int codigo : ACodigos) {
        venda.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        venda.param(QStringLiteral("CODIGO")).setInteger(codigo);
        venda.open();
        if (!venda.eof())
            vendas.insert(codigo, venda.field(0).asInteger());
        venda.close();
    }
    TOrdemTravas::TravarVendas(AConexao, nullptr, vendas.values());
    QList<TLinhaCartao> linhas;
    Query linha(AConexao, QStringLiteral("SELECT COALESCE(IDVENDA, 0) AS IDVENDA, DOCUMENTO, VALOR, DESPESAS_CARTAO_VALOR,\n"
                                         "  QUITADO, COALESCE(ID_MOVIMENTO_BANCO, 0) AS MOVIMENTO,\n"
                                         "  LOTE_DOCUMENTO\n"
                                         "FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO\n"
                                         "WITH LOCK"));
    for (auto i = vendas.cbegin(); i != vendas.cend(); ++i) {
        linha.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        linha.param(QStringLiteral("CODIGO")).setInteger(i.key());
        TOrdemTravas::Nomeando(TOrdemTravas::NomeCartao(i.key(), i.value()), [&] { linha.open(); });
        if (linha.eof()) {
            linha.close();
            continue;
        }
        TLinhaCartao l;
        l.Codigo = i.key();
        l.IdVenda = linha.field(QStringLiteral("IDVENDA")).asInteger();
        l.Documento = linha.field(QStringLiteral("DOCUMENTO")).asString();
        l.Valor = linha.field(QStringLiteral("VALOR")).asCurrency();
        l.Tarifa = linha.field(QStringLiteral("DESPESAS_CARTAO_VALOR")).asCurrency();
        l.Quitado = linha.field(QStringLiteral("QUITADO")).asString().trimmed();
        l.Movimento = linha.field(QStringLiteral("MOVIMENTO")).asInteger();
        l.Lote = linha.field(QStringLiteral("LOTE_DOCUMENTO")).asString().trimmed();
        linha.close();
        if (l.IdVenda != i.value())
            throw TErroCartao(QStringLiteral("A parcela de cartão %1 mudou de venda em outro terminal (era da venda %2, "
                                             "agora é da venda %3): nada foi gravado. Atualize a lista.")
                                  .arg(l.Codigo)
                                  .arg(i.value())
                                  .arg(l.IdVenda));
        linhas.append(l);
    }
    return linhas;
}

// After a reversal, under the locks of the rows' sales: the rows of a sale that left force
// (cancelled, denied: its situation says so) end as its cancellation ends an open row, since
// the card company will never pay them again and no list offers them. Either order of a
// reversal and a cancellation so leaves the same rows. Returns those sales, ascending.
QList<int> descartarDeVendasEncerradas(Connection& AConexao, const QList<TLinhaCartao>& ALinhas)
{
    QList<int> vendas;
    for (const TLinhaCartao& l : ALinhas)
        if (l.IdVenda > 0 && !vendas.contains(l.IdVenda))
            vendas << l.IdVenda;
    std::sort(vendas.begin(), vendas.end());
    QList<int> encerradas;
    for (const int venda : vendas) {
        if (!TSituacaoVenda::Respostas(TSituacaoVenda::Ler(AConexao, venda)).Encerrada)
            continue;
        TCancelamentoFinanceiroVenda::DescartarCartoesAbertos(AConexao, venda);
        encerradas << venda;
    }
    return encerradas;
}

// Runs APostagem; a lock conflict it still raises (a row or sale held past the lock's wait, after
// the tries) comes back as the refusal it is, naming the row: nothing was written.
template <class F>
decltype(auto) contandoConflito(F&& APostagem)
{
    try {
        return APostagem();
    } catch (const DbError& e) {
        if (e.isLockConflict())
            throw TConflitoCartao(e.userText().isEmpty() ? e.mensagem() : e.userText());
        throw;
    }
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
    return contandoConflito([&] { return baixarTituloUmaVez(ABaixa); });
}

Currency TBaixaCartao::baixarTituloUmaVez(const TBaixaTituloCartao& ABaixa)
{
    TransactionGuard guarda(FConexao);
    // The row's sale, the row, then the account (the one order of locks).
    const QList<TLinhaCartao> linhas = travarLinhas(FConexao, FOrigem.EMPRESA, {ABaixa.CODIGO});
    if (linhas.isEmpty())
        throw TErroCartao(kRegistroNaoEncontrado);
    const TLinhaCartao& linha = linhas.first();
    if (linha.Quitado == u"SIM")
        throw TErroCartao(QStringLiteral("Documento já foi baixado"));
    exigirVendaVigente(ABaixa.CODIGO);
    // The duplicate guard: a row credits the bank once.
    if (linha.Movimento > 0)
        throw TErroCartao(QStringLiteral("Já existe lançamento bancário para este documento!"));
    const QString documento = linha.Documento;
    const Currency liquido = linha.Valor - ABaixa.DESPESAS_CARTAO_VALOR;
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
    TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(AConta), [&] { q.open(); });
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
    contandoConflito([&] { estornarTituloUmaVez(ACodigo); });
}

void TBaixaCartao::estornarTituloUmaVez(int ACodigo)
{
    FVendasEncerradas.clear();
    TransactionGuard guarda(FConexao);
    // The row's sale, the row, then the account (the one order of locks), as the sale's
    // cancellation takes them.
    const QList<TLinhaCartao> linhas = travarLinhas(FConexao, FOrigem.EMPRESA, {ACodigo});
    if (linhas.isEmpty())
        throw TErroCartao(kRegistroNaoEncontrado);
    if (linhas.first().Movimento <= 0)
        throw TErroCartao(kMovimentoNaoEncontrado);
    const int movimento = linhas.first().Movimento;
    const QString lote = linhas.first().Lote;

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
                                     "  DESPESAS_CARTAO_VALOR = NULL,\n"
                                     "  VALOR_LIQUIDO = NULL,\n"
                                     "  CONTACAIXA = NULL,\n"
                                     "  ID_MOVIMENTO_BANCO = NULL,\n"
                                     "  DATA_ATUALIZACAO = :AGORA\n"
                                     "WHERE CODIGO = :CODIGO"));
    u.param(QStringLiteral("AGORA")).setDateTime(agora());
    u.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    u.execute();
    // ExcluirMovimentoBancario: the movement and its credit.
    TMovimentoContaCorrente(FConexao).ExcluirMovimento(movimento);
    FVendasEncerradas = descartarDeVendasEncerradas(FConexao, linhas);
    antesDeConfirmar();
    guarda.commit();
}

TResultadoLoteCartao TBaixaCartao::BaixarLote(const TBaixaLoteCartao& ALote)
{
    // Another terminal moved the same account and committed while this posting waited:
    // everything here was rolled back, and a new try starts from the committed balance.
    TResultadoLoteCartao r;
    contandoConflito([&] {
        retryOnConflict(
            FConexao,
            [&] {
                r = baixarLoteUmaVez(ALote);
                return true;
            },
            kTentativas);
    });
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
    // In the one order of locks: the rows' sales, the rows by ascending code, then the account.
    // Each row read as it stands under its lock: the company's, still open, of a sale in force (or
    // of none). One another terminal holds ends the whole batch, told by name (never taken for a
    // row settled or of another company).
    struct TLinhaLote
    {
        int Codigo = 0;
        Currency Valor;
        Currency Liquido;
    };
    QMap<int, TLinhaCartao> travadas;
    for (const TLinhaCartao& l :
         travarLinhas(FConexao, FOrigem.EMPRESA, QList<int>(ALote.Codigos.begin(), ALote.Codigos.end())))
        travadas.insert(l.Codigo, l);
    QList<TLinhaLote> linhas;
    QList<int> foraDeVigor;
    Query vigente(FConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_FIN_CARTAO_VIGENTE WHERE CODIGO = :CODIGO"));
    // The shares follow the grid's order, as the dialog showed them.
    for (const int codigo : ALote.Codigos) {
        const auto l = travadas.constFind(codigo);
        if (l == travadas.cend() || l->Quitado != u"NAO")
            continue;
        vigente.param(QStringLiteral("CODIGO")).setInteger(codigo);
        vigente.open();
        const bool daVendaVigente = vigente.field(0).asInteger() > 0;
        vigente.close();
        if (daVendaVigente)
            linhas.append({codigo, l->Valor, l->Valor - l->Tarifa});
        else
            foraDeVigor << codigo;
    }
    if (!foraDeVigor.isEmpty())
        throw TErroCartao(QStringLiteral("Baixa em lote cancelada: a venda da parcela de cartão %1 não está mais concluída "
                                         "(cancelada ou denegada em outro terminal). Atualize a lista.")
                              .arg(foraDeVigor.first()));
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
    contandoConflito([&] {
        retryOnConflict(
            FConexao,
            [&] {
                estornados = estornarLoteUmaVez(ALote);
                return true;
            },
            kTentativas);
    });
    return estornados;
}

int TBaixaCartao::estornarLoteUmaVez(const TLoteCartao& ALote)
{
    FVendasEncerradas.clear();
    TransactionGuard guarda(FConexao);
    // In the one order of locks, as a cancellation of one of its sales takes them: the rows'
    // sales, the rows by ascending code, then the account.
    QList<int> codigos;
    {
        Query q(FConexao, QStringLiteral("SELECT CODIGO FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND ID_MOVIMENTO_BANCO = :MOVIMENTO"));
        q.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
        q.param(QStringLiteral("MOVIMENTO")).setInteger(ALote.Movimento);
        for (q.open(); !q.eof(); q.next())
            codigos << q.field(0).asInteger();
    }
    const QList<TLinhaCartao> linhas = travarLinhas(FConexao, FOrigem.EMPRESA, codigos);
    for (const TLinhaCartao& l : linhas)
        // Settled again, alone or in another batch, since it was read: not this batch's to reverse.
        if (l.Movimento != ALote.Movimento)
            throw TErroCartao(QStringLiteral("Estorno em lote cancelado: a parcela de cartão %1 mudou em outro terminal. "
                                             "Atualize a lista.")
                                  .arg(l.Codigo));
    // The batch's credit leaves the account as a single title's does: not below zero.
    VerificarEstornoDoMovimento(ALote.Movimento);
    Query u(FConexao, QStringLiteral("UPDATE FIN_CARTAO SET\n"
                                     "  QUITADO = 'NAO',\n"
                                     "  STATUS_TRANSACAO = 'PENDENTE',\n"
                                     "  DATA_PAGTO = NULL,\n"
                                     "  VALOR_PAGO = 0,\n"
                                     "  DESPESAS_CARTAO_VALOR = NULL,\n"
                                     "  VALOR_LIQUIDO = NULL,\n"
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
    FVendasEncerradas = descartarDeVendasEncerradas(FConexao, linhas);
    antesDeConfirmar();
    guarda.commit();
    return estornados;
}

QString TBaixaCartao::TextoVendasEncerradas(const QList<int>& AVendas)
{
    QStringList v;
    for (const int venda : AVendas)
        v << QString::number(venda);
    return QStringLiteral("As parcelas de cartão da venda %1, que já saiu de vigor (cancelada ou denegada), foram "
                          "excluídas como o cancelamento exclui as parcelas em aberto: a operadora não as pagará "
                          "de novo.")
        .arg(v.join(QStringLiteral(", ")));
}
