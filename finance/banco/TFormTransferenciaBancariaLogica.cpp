/*
 * Holds the transfer dialog's state and rules. Mostrar resets the fields and loads the company's
 * active accounts, and the dialog's combos index into that list. ExecutarTransferencia reruns
 * ValidarTransferencia, which stops at the first failing check and returns the field to focus. It
 * then fills a TDadosTransferencia and passes it to TPostagemBancaria::Transferir, telling every
 * outcome through Mensagem.
 */
#include "finance/banco/TFormTransferenciaBancariaLogica.h"

#include "core/TClassificacaoErro.h"
#include "platform/money/Clock.h"

using ContasBancarias::Mensagem;

TFormTransferenciaBancariaLogica::TFormTransferenciaBancariaLogica(Connection& AConexao, int AIdEmpresa,
                                                                   int AIdUsuario)
    : FConexao(AConexao), FIdEmpresa(AIdEmpresa), FIdUsuario(AIdUsuario), FPostagem(AConexao)
{
}

void TFormTransferenciaBancariaLogica::Mostrar()
{
    Data = Clock::today();
    Origem = -1;
    Destino = -1;
    Valor.clear();
    Observacoes.clear();
    // The history starts filled, so the user can go ahead without typing one.
    Historico = QStringLiteral("Transferência entre contas");
    try {
        FContas = ContasBancarias::Carregar(FConexao, FIdEmpresa, false);
        if (FContas.empty())
            Mensagem(QStringLiteral("Nenhuma conta bancária ativa encontrada."));
    } catch (const std::exception& e) {
        // An empty list makes every index invalid, so validation stops at the origin check.
        FContas.clear();
        Mensagem(QStringLiteral("Erro ao carregar contas: ") + TClassificacaoErro::Mensagem(e));
    }
}

QString TFormTransferenciaBancariaLogica::TextoSaldo(int AConta) const
{
    // valida guards the index: -1, or any index after an empty load, shows a zero balance.
    return ContasBancarias::Moeda(valida(AConta) ? FContas[static_cast<size_t>(AConta)].SALDO : Currency(0));
}

TCampoBancario TFormTransferenciaBancariaLogica::ValidarTransferencia()
{
    if (Data > Clock::today()) {
        Mensagem(QStringLiteral("A data não pode ser superior à data atual."));
        return TCampoBancario::Data;
    }
    if (!valida(Origem)) {
        Mensagem(QStringLiteral("Selecione a conta de origem."));
        return TCampoBancario::Conta;
    }
    if (!valida(Destino)) {
        Mensagem(QStringLiteral("Selecione a conta de destino."));
        return TCampoBancario::ContaDestino;
    }
    // Compares account ids, not indexes, so two entries for the same account are refused too.
    if (FContas[static_cast<size_t>(Origem)].ID_CAIXA_BANCO == FContas[static_cast<size_t>(Destino)].ID_CAIXA_BANCO) {
        Mensagem(QStringLiteral("A conta de origem e destino devem ser diferentes."));
        return TCampoBancario::ContaDestino;
    }
    const std::optional<Currency> valor = ContasBancarias::ValidarValor(Valor, QStringLiteral("Informe o valor da transferência."));
    if (!valor)
        return TCampoBancario::Valor;
    // Uses the balance loaded by Mostrar: with 100,00 there, 100,00 passes and 100,01 is refused.
    if (*valor > FContas[static_cast<size_t>(Origem)].SALDO) {
        Mensagem(QStringLiteral("Saldo insuficiente na conta de origem."));
        return TCampoBancario::Valor;
    }
    if (Historico.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o histórico da transferência."));
        return TCampoBancario::Historico;
    }
    // Stored only when every check passed; ExecutarTransferencia reads it.
    FValorLido = *valor;
    return TCampoBancario::Nenhum;
}

bool TFormTransferenciaBancariaLogica::ExecutarTransferencia()
{
    // Validates again, so no caller can write unchecked data.
    if (ValidarTransferencia() != TCampoBancario::Nenhum)
        return false;
    const TContaBancaria& origem = FContas[static_cast<size_t>(Origem)];
    const TContaBancaria& destino = FContas[static_cast<size_t>(Destino)];
    TDadosTransferencia d;
    d.EMPRESA = FIdEmpresa;
    d.ID_USUARIO = FIdUsuario;
    d.DATA = Data;
    d.ORIGEM = origem.ID_CAIXA_BANCO;
    d.DESTINO = destino.ID_CAIXA_BANCO;
    d.DescricaoOrigem = origem.DESCRICAO;
    d.DescricaoDestino = destino.DESCRICAO;
    d.VALOR = FValorLido;
    d.HISTORICO = Historico;
    d.OBSERVACOES = Observacoes;
    // The document is stamped from the current clock and is never typed.
    d.DOCUMENTO = QStringLiteral("TRANSF") + ContasBancarias::CarimboAgora();
    try {
        FPostagem.Transferir(d);
    } catch (const TSaldoInsuficiente& e) {
        Mensagem(e.mensagem());
        return false;
    } catch (const TErroInicioTransacao& e) {
        Mensagem(QStringLiteral("Erro na transação: ") + e.mensagem());
        return false;
    } catch (const std::exception& e) {
        Mensagem(QStringLiteral("Erro ao executar transferência: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
    Mensagem(QStringLiteral("Transferência realizada com sucesso!"));
    return true;
}

bool TFormTransferenciaBancariaLogica::Cancelar() const
{
    return ContasBancarias::Pergunta(QStringLiteral("Deseja realmente cancelar?"));
}
