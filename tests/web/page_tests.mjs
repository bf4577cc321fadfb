export const PAGE_TESTS = [];
