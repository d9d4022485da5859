#pragma once

// The About box: the program's version, the schema version of the database, the database
// engine and the active company. Opened modally from the Help menu; Esc or "Ok" closes it.

#include <memory>

#include "core/TfrmUniversal.h"

class QLabel;
class Query;

class TFrmAboutBox : public TfrmUniversal
{
    Q_OBJECT

public:
    // Opens "select * from CONFIG_VERSAO" on the program's connection; raises DbError when the
    // connection is missing or the query fails.
    explicit TFrmAboutBox(QWidget* AOwner);
    ~TFrmAboutBox() override;

    QLabel* lblTitulo = nullptr;
    QLabel* lblVersao = nullptr;
    QLabel* lblVersaoBanco = nullptr;
    QLabel* lblServidor = nullptr;
    QLabel* lblEmpresa = nullptr;
    QLabel* lblCNPJ = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    std::unique_ptr<Query> FQryVersao;
};

[[nodiscard]] TfrmUniversal* CriarFrmAboutBox(QWidget* AOwner);
