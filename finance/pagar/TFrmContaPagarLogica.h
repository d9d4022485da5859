#pragma once

// The rules of the payables browser: the active suppliers with "<Todos os Fornecedores>" first,
// the company's open and settled titles of one supplier or of all, the buttons each page
// enables, and what each action needs before its window opens (the right, a loaded list, the
// user's open register). The window (TFrmContaPagar) wires its widgets to it.

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class Connection;
class QueryModel;

struct TFornecedorLista
{
    int CODIGO = 0;
    QString TEXTO;
};

struct TBotoesContaPagar
{
    bool Incluir = false;
    bool Baixar = false;
    bool Editar = false;
    bool Visualizar = false;
    bool Estornar = false;
};

class TFrmContaPagarLogica
{
public:
    enum class TPagina { Carteira, Historico };

    // The rights are kept under AFuncionalidade (the window's component name).
    TFrmContaPagarLogica(Connection& AConexao, int AEmpresa, QString AFuncionalidade);
    ~TFrmContaPagarLogica();

    void CarregarFornecedores();
    [[nodiscard]] const std::vector<TFornecedorLista>& Fornecedores() const { return FFornecedores; }
    // The statement of a list: 'NAO' open by due date, 'SIM' settled by payment date, the
    // supplier's condition unless every supplier is listed.
    [[nodiscard]] QString SqlTitulos(bool AQuitados) const;
    // Both lists reopened with the filter of the moment.
    void AbrirTitulos();
    [[nodiscard]] QueryModel& Abertos() const { return *FAbertos; }
    [[nodiscard]] QueryModel& Baixados() const { return *FBaixados; }
    [[nodiscard]] QueryModel& ListaDaPagina() const { return FPagina == TPagina::Carteira ? *FAbertos : *FBaixados; }

    // The check box: checked sets the supplier to 0.
    void DefinirTodos(bool ATodos);
    void DefinirFornecedor(int ACodigo);
    [[nodiscard]] bool Todos() const { return FTodos; }
    [[nodiscard]] int Fornecedor() const { return FFornecedor; }

    void DefinirPagina(TPagina APagina) { FPagina = APagina; }
    [[nodiscard]] TPagina Pagina() const { return FPagina; }
    [[nodiscard]] TBotoesContaPagar Botoes() const;

    // The title of a row of the page's list; empty without one.
    [[nodiscard]] std::optional<int> TituloDaLinha(int ALinha) const;

    // The checks before each action, told; True when the window may open. Incluir needs the
    // right to include and a loaded open list; Editar and Baixar the right to change; Estornar
    // the right to delete; Baixar and Estornar the user's open register (ACaixa).
    [[nodiscard]] bool PodeIniciarInclusao() const;
    [[nodiscard]] bool PodeIniciarEdicao() const;
    [[nodiscard]] bool PodeIniciarBaixa(int& ACaixa) const;
    // The reversal's right, and the user's open register (ACaixa) when reversing title ATitulo
    // puts cash back into a register; a reversal that moves no cash (paid from a bank account or
    // with nothing paid) needs none (ACaixa 0 then).
    [[nodiscard]] bool PodeIniciarEstorno(int& ACaixa, int ATitulo = 0) const;
    // ID of the user's open register on this terminal and company (QryCaixaUsuario); 0 for none.
    [[nodiscard]] static int CaixaDoUsuario();

private:
    [[nodiscard]] bool temDireito(const QString& ADireito, const QString& AMensagem) const;
    [[nodiscard]] bool caixaAberto(int& ACaixa) const;

    Connection& FConexao;
    int FEmpresa = 0;
    QString FFuncionalidade;
    bool FTodos = true;
    int FFornecedor = 0;
    TPagina FPagina = TPagina::Carteira;
    std::vector<TFornecedorLista> FFornecedores;
    std::unique_ptr<QueryModel> FAbertos;
    std::unique_ptr<QueryModel> FBaixados;
};
