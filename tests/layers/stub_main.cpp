// The main of the layer checks' programs: it does nothing; the programs are only linked.
int main() {
    return 0;
}
