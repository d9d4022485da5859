#include "finance/banco/TPostagemBancaria.h"

#include <memory>

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"

const QString TPostagemBancaria::HistoricoTransferenciaPara = QStringLiteral("TRANSFERÊNCIA PARA: ");
const QString TPostagemBancaria::HistoricoTransferenciaDe = QStringLiteral("TRANSFERÊNCIA DE: ");

bool TPostagemBancaria::HistoricoDeTransferencia(const QString& AHistorico)
{
    return AHistorico.startsWith(HistoricoTransferenciaPara) || AHistorico.startsWith(HistoricoTransferenciaDe);
}

namespace {

constexpr int kTentativasTransferencia = 3;

// The guard of a posting; a failure to start it raises TErroInicioTransacao.
std::unique_ptr<TransactionGuard> iniciar(Connection& AConexao)
{
    try {
        return std::make_unique<TransactionGuard>(AConexao);
    } catch (const PlatformError& e) {
        throw TErroInicioTransacao(e.mensagem());
    }
}

} // namespace

TSaldoInsuficiente::TSaldoInsuficiente() : PlatformError(QStringLiteral("Saldo insuficiente na conta de origem.")) {}

TPostagemBancaria::TPostagemBancaria(Connection& AConexao) : FConexao(AConexao) {}

void TPostagemBancaria::antesDeConfirmar() const
{
    if (FAntesDeConfirmar)
        FAntesDeConfirmar();
}

int TPostagemBancaria::Lancar(const TMovimentoBancario& AMovimento)
{
    // Another terminal wrote the account first: once its commit is in, the entry is written again
    // over the balance as that left it (never inside a caller's transaction).
    int codigo = 0;
    (void)retryOnConflict(FConexao, [&] {
        codigo = lancarUmaVez(AMovimento);
        return true;
    });
    return codigo;
}

int TPostagemBancaria::lancarUmaVez(const TMovimentoBancario& AMovimento)
{
    const auto guarda = iniciar(FConexao);
    // The account first, as a transfer takes it: the balance moved below is the one committed.
    if (AMovimento.EFETIVADO == u"SIM")
        (void)TOrdemTravas::TravarContas(FConexao, nullptr, {AMovimento.CTA_CORRENTE});
    TMovimentoContaCorrente movimento(FConexao);
    const int codigo = movimento.InserirMovimento(AMovimento);
    if (AMovimento.EFETIVADO == u"SIM")
        AtualizarSaldoLancamento(movimento, AMovimento);
    antesDeConfirmar();
    guarda->commit();
    return codigo;
}

void TPostagemBancaria::AtualizarSaldoLancamento(TMovimentoContaCorrente& AMovimento,
                                                 const TMovimentoBancario& ALancamento)
{
    try {
        AMovimento.MoverSaldo(ALancamento.CTA_CORRENTE, ALancamento.VLR_CREDITO, ALancamento.VLR_DEBITO);
    } catch (const DbError& e) {
        // Another terminal's write of the account is run again whole (retryOnConflict).
        if (e.isLockConflict())
            throw;
        throw TErroSaldoLancamento(e.mensagem());
    } catch (const PlatformError& e) {
        throw TErroSaldoLancamento(e.mensagem());
    }
}

void TPostagemBancaria::Transferir(const TDadosTransferencia& ADados)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            transferirUmaVez(ADados);
            return;
        } catch (const DbError& e) {
            // Another terminal changed the origin first: once its commit is in, the refusing
            // debit decides against the new balance. Inside a caller's transaction nothing is
            // tried again.
            if (!e.isLockConflict() || FConexao.inTransaction() || tentativa >= kTentativasTransferencia)
                throw;
        }
    }
}

void TPostagemBancaria::transferirUmaVez(const TDadosTransferencia& ADados)
{
    const auto guarda = iniciar(FConexao);
    // Both accounts first, by ascending code: two transfers between the same two accounts in
    // opposite directions never wait on each other crosswise.
    (void)TOrdemTravas::TravarContas(FConexao, nullptr, {ADados.ORIGEM, ADados.DESTINO});
    TMovimentoContaCorrente movimento(FConexao);

    TMovimentoBancario debito;
    debito.EMPRESA = ADados.EMPRESA;
    debito.DATA = ADados.DATA;
    debito.DOCUMENTO = ADados.DOCUMENTO;
    debito.OBSERVACOES = ADados.OBSERVACOES;
    debito.ID_USUARIO = ADados.ID_USUARIO;
    debito.EFETIVADO = QStringLiteral("SIM");
    TMovimentoBancario credito = debito;

    debito.CTA_CORRENTE = ADados.ORIGEM;
    debito.DC = QStringLiteral("DEBITO");
    debito.VLR_DEBITO = ADados.VALOR;
    debito.HISTORICO = HistoricoTransferenciaPara + ADados.DescricaoDestino + QStringLiteral(" - ") +
                       ADados.HISTORICO;
    credito.CTA_CORRENTE = ADados.DESTINO;
    credito.DC = QStringLiteral("CREDITO");
    credito.VLR_CREDITO = ADados.VALOR;
    credito.HISTORICO = HistoricoTransferenciaDe + ADados.DescricaoOrigem + QStringLiteral(" - ") +
                        ADados.HISTORICO;

    movimento.InserirMovimento(debito);
    movimento.InserirMovimento(credito);
    if (!movimento.DebitarComSaldo(ADados.ORIGEM, ADados.VALOR))
        throw TSaldoInsuficiente();
    movimento.MoverSaldo(ADados.DESTINO, ADados.VALOR, Currency(0));
    antesDeConfirmar();
    guarda->commit();
}
