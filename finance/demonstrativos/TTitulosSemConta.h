#pragma once

// The titles whose payment reaches no line of the income statement because they have no analytic
// chart-of-accounts entry (VIEW_TITULOS_SEM_CONTA: titles older versions saved without one, or
// with a group), of one company, and the giving of an entry to one of them. The statements
// window opens them from its D.R.E page (TFrmTitulosSemConta).

#include <memory>

#include <QString>

class Connection;
class QueryModel;

class TTitulosSemConta
{
public:
    TTitulosSemConta(Connection& AConexao, int AEmpresa);
    ~TTitulosSemConta();

    // Reads the list again (TABELA "PAGAR" or "RECEBER", CODIGO, DOCUMENTO, VALOR, QUITADO,
    // VALOR_PAGO, DATA_PAGTO, ID_PLANO_CONTA), payables first, by code.
    void Abrir();
    [[nodiscard]] QueryModel& Titulos() { return *FTitulos; }

    // Gives the title of row ALinha the entry typed in AConta, under the title's lock: refused
    // (told, False) when no row is chosen, when AConta is no analytic entry (MensagemContaAnalitica)
    // or when the title left the list meanwhile. Moves no money; the list is read again.
    bool Atribuir(int ALinha, const QString& AConta);

private:
    Connection& FConexao;
    int FEmpresa = 0;
    std::unique_ptr<QueryModel> FTitulos;
};
