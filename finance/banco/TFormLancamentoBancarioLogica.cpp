/*
 * Holds the state and rules behind the new bank entry dialog. Mostrar resets the public fields the
 * dialog reads and writes, loads the company's active accounts and suggests a document number.
 * SalvarLancamento first runs ValidarLancamento, which stops at the first failing check and
 * returns the field to focus. It then builds a TMovimentoBancario from the fields and the chosen
 * account and hands it to TPostagemBancaria::Lancar. Failures and the success are told through
 * Mensagem, so callers only act on the returned value.
 */
#include "finance/banco/TFormLancamentoBancarioLogica.h"

#include "core/TClassificacaoErro.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"

using ContasBancarias::Mensagem;

// Keeps a reference to the connection, which must outlive this object; the posting object works on
// the same connection.
TFormLancamentoBancarioLogica::TFormLancamentoBancarioLogica(Connection& AConexao, int AIdEmpresa, int AIdUsuario)
    : FConexao(AConexao), FIdEmpresa(AIdEmpresa), FIdUsuario(AIdUsuario), FPostagem(AConexao)
{
}

void TFormLancamentoBancarioLogica::NovoLancamento()
{
    Titulo = QStringLiteral("NOVO LANÇAMENTO BANCÁRIO");
    Mostrar();
}

void TFormLancamentoBancarioLogica::Mostrar()
{
    Data = Clock::today();
    Credito = true;
    Efetivar = true;
    Conta = -1;
    Valor.clear();
    Historico.clear();
    Observacoes.clear();
    // The document is suggested before the accounts load, so it is filled even when loading fails.
    Documento = GerarNumeroDocumento();
    try {
        FContas = ContasBancarias::Carregar(FConexao, FIdEmpresa, false);
        if (FContas.empty())
            Mensagem(QStringLiteral("Nenhuma conta bancária ativa encontrada. Cadastre uma conta antes de continuar."));
    } catch (const std::exception& e) {
        // A failed load leaves an empty list, so every account check below fails instead of
        // indexing old data.
        FContas.clear();
        Mensagem(QStringLiteral("Erro ao carregar contas: ") + TClassificacaoErro::Mensagem(e));
    }
}

QString TFormLancamentoBancarioLogica::GerarNumeroDocumento() const
{
    try {
        Query q(FConexao, QStringLiteral("SELECT MAX(CODIGO) AS ULTIMO FROM CONTA_CORRENTE_MOVIMENTO"));
        q.open();
        // MAX over an empty table gives NULL, so the first suggestion is DOC1.
        if (q.field(QStringLiteral("ULTIMO")).isNull())
            return QStringLiteral("DOC1");
        // For example, a highest CODIGO of 41 gives DOC42.
        return QStringLiteral("DOC") + QString::number(q.field(QStringLiteral("ULTIMO")).asInt64() + 1);
    } catch (const std::exception&) {
        // Only a suggestion: the clock's text stands in for it.
        return QStringLiteral("DOC") + ContasBancarias::CarimboAgora();
    }
}

QString TFormLancamentoBancarioLogica::TextoSaldo() const
{
    // An index of -1, or any index after an empty load, shows a zero balance.
    if (Conta < 0 || Conta >= static_cast<int>(FContas.size()))
        return ContasBancarias::Moeda(Currency(0));
    return ContasBancarias::Moeda(FContas[static_cast<size_t>(Conta)].SALDO);
}

TCampoBancario TFormLancamentoBancarioLogica::ValidarLancamento()
{
    // Checks run in this order and stop at the first failure; a date after today is refused, today
    // passes.
    if (Data > Clock::today()) {
        Mensagem(QStringLiteral("A data não pode ser superior à data atual."));
        return TCampoBancario::Data;
    }
    if (Conta < 0 || Conta >= static_cast<int>(FContas.size())) {
        Mensagem(QStringLiteral("Selecione uma conta bancária."));
        return TCampoBancario::Conta;
    }
    // An empty result means the amount was missing or unreadable; no Mensagem is called here for
    // it.
    const std::optional<Currency> valor = ContasBancarias::ValidarValor(Valor, QStringLiteral("Informe o valor da movimentação."));
    if (!valor)
        return TCampoBancario::Valor;
    if (Historico.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o histórico da movimentação."));
        return TCampoBancario::Historico;
    }
    // The transfers' histories are theirs alone: the bank window tells a transfer by them.
    if (TPostagemBancaria::HistoricoDeTransferencia(Historico)) {
        Mensagem(QStringLiteral("O histórico \"%1\" começa como o de uma transferência entre contas: informe outro "
                                "histórico e clique em Salvar (uma transferência se faz pela sua própria janela). "
                                "Nada foi gravado.")
                     .arg(Historico.trimmed()));
        return TCampoBancario::Historico;
    }
    // The settlements' form is theirs alone: their reversals find their movements by a link.
    if (TBaixaTitulo::DocumentoReservado(Documento)) {
        Mensagem(TBaixaTitulo::MensagemDocumentoReservado(Documento));
        return TCampoBancario::Documento;
    }
    // The parsed amount is kept only when every check passes; SalvarLancamento reads it next.
    FValorLido = *valor;
    return TCampoBancario::Nenhum;
}

bool TFormLancamentoBancarioLogica::SalvarLancamento()
{
    // Validates again, so no caller can write without the checks and FValorLido is current.
    if (ValidarLancamento() != TCampoBancario::Nenhum)
        return false;
    TMovimentoBancario m;
    m.EMPRESA = FIdEmpresa;
    m.DATA = Data;
    // Conta passed the range check, so it indexes FContas within bounds.
    m.CTA_CORRENTE = FContas[static_cast<size_t>(Conta)].ID_CAIXA_BANCO;
    m.DC = Credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO");
    (Credito ? m.VLR_CREDITO : m.VLR_DEBITO) = FValorLido;
    m.DOCUMENTO = Documento;
    m.HISTORICO = Historico;
    m.OBSERVACOES = Observacoes;
    m.EFETIVADO = Efetivar ? QStringLiteral("SIM") : QStringLiteral("NAO");
    m.ID_USUARIO = FIdUsuario;
    try {
        FPostagem.Lancar(m);
    } catch (const TErroSaldoLancamento& e) {
        Mensagem(QStringLiteral("Erro ao atualizar saldo: ") + e.mensagem());
        return false;
    } catch (const std::exception& e) {
        Mensagem(QStringLiteral("Erro ao salvar lançamento: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
    Mensagem(QStringLiteral("Lançamento salvo com sucesso!"));
    return true;
}

bool TFormLancamentoBancarioLogica::Cancelar() const
{
    return ContasBancarias::Pergunta(QStringLiteral("Deseja realmente cancelar?"));
}
