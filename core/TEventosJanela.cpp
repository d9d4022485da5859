#include "core/TEventosJanela.h"

#include "core/TMensagensAdiadas.h"
#include "platform/ui/MessagePresenter.h"

void TEventosJanela::Processar()
{
    if (!TMensagensAdiadas::EmTransacao())
        MessagePresenter::current().processEvents();
}
